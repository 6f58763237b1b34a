#include "image_tool/file_commands.h"

#include <ostream>

#include "codeplug/default_image.h"
#include "image_tool/image_file.h"
#include "image_tool/image_report.h"
#include "image_tool/image_text.h"
#include "image_tool/number_text.h"

namespace {

bool load(ToolContext& ctx, const std::string& path, CodeplugImage* image) {
    std::string err;
    if (loadImageFile(path, image, &err)) return true;
    fail(ctx, kExitBadFile, err);
    return false;
}

}  // namespace

int showCommand(const CommandArgs& args, ToolContext& ctx) {
    CodeplugImage image;
    if (!load(ctx, args.files[0], &image)) return kExitBadFile;
    ctx.out << args.files[0] << "\n\n" << showText(image);
    return kExitOk;
}

int exportCommand(const CommandArgs& args, ToolContext& ctx) {
    CodeplugImage image;
    if (!load(ctx, args.files[0], &image)) return kExitBadFile;
    const std::string text = exportText(image);
    if (!args.output) {
        ctx.out << text;
        return kExitOk;
    }
    std::string err;
    if (!writeFileAtomically(*args.output, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                             args.force, &err))
        return fail(ctx, kExitBadFile, err);
    return kExitOk;
}

int importCommand(const CommandArgs& args, ToolContext& ctx) {
    std::string text, err;
    if (!loadTextFile(args.files[0], &text, &err)) return fail(ctx, kExitBadFile, err);
    CodeplugImage image;
    std::vector<ImportError> errors;
    if (!importText(text, &image, &errors)) {
        for (const ImportError& e : errors)
            ctx.err << args.files[0] << ":" << e.line << ": " << e.reason << "\n";
        return fail(ctx, kExitBadFile,
                    std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors") + "; " +
                        *args.output + " not written");
    }
    if (image[kOffChecksum] != ImageChecksum(image)) {
        ctx.err << "rv417k-image: note: the checksum line does not match the settings (their checksum is "
                << hexByte(ImageChecksum(image)) << "); `check` will fail on " << *args.output
                << ", and `write` sets the checksum anyway. Write `checksum = auto` to have it computed.\n";
    }
    if (!writeImageFile(*args.output, image, args.force, &err)) return fail(ctx, kExitBadFile, err);
    return kExitOk;
}

int newCommand(const CommandArgs& args, ToolContext& ctx) {
    std::string err;
    if (!writeImageFile(*args.output, defaultImage(), args.force, &err)) return fail(ctx, kExitBadFile, err);
    return kExitOk;
}

int checkCommand(const CommandArgs& args, ToolContext& ctx) {
    CodeplugImage image;
    if (!load(ctx, args.files[0], &image)) return kExitBadFile;
    ctx.out << verdictText(image);
    return passesValidityAndChecksum(image) ? kExitOk : kExitBadFile;
}

int diffCommand(const CommandArgs& args, ToolContext& ctx) {
    CodeplugImage a, b;
    if (!load(ctx, args.files[0], &a) || !load(ctx, args.files[1], &b)) return kExitBadFile;
    const std::vector<SettingDifference> diffs = differences(a, b);
    ctx.out << diffText(diffs, args.files[0], args.files[1]);
    return diffs.empty() ? kExitOk : kExitDiffers;
}
