/*
 * Wraps image loading and the validity test so that commands get a plain true or false, with the
 * messages already given.
 */
#include "image_tool/file_command_steps.h"

#include <vector>

#include "image_tool/tool_files.h"
#include "settings/image_report.h"

bool loadImageOrSay(ToolContext& ctx, const std::string& path, CodeplugImage* image, std::string* err) {
    if (loadToolImage(ctx, path, image, err)) return true;
    // `err` is read here, so it must not be null, unlike `why` below.
    fail(ctx, kExitBadFile, *err);
    return false;
}

bool passesAsImported(ToolContext& ctx, const CommandArgs& args, const std::string& output,
                      const CodeplugImage& image,
                      const std::function<std::string(const std::string& name)>& place, std::string* why) {
    const std::vector<ValidityFailure> failures = validityFailuresBySetting(image);
    if (failures.empty()) return true;
    for (const ValidityFailure& f : failures) {
        std::string at;
        // The first setting with a known place wins; if none has one, the warning carries no
        // place.
        for (const std::string& name : f.settings)
            if (at = place(name); !at.empty()) break;
        warn(ctx, at + f.text);
    }
    const std::string what =
        "the image fails the validity test, so a pager written with it could not be read";
    // The broken conditions have been listed by now, so --allow-invalid changes the result but
    // hides none of them.
    if (args.allowInvalid) {
        warn(ctx, what + "; written all the same, as --allow-invalid asks");
        return true;
    }
    const std::string failure = what + "; " + outputName(output) + " not written (--allow-invalid writes it)";
    fail(ctx, kExitBadFile, failure);
    if (why) *why = failure;
    return false;
}
