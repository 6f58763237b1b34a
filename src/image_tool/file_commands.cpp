#include "image_tool/file_commands.h"

#include <ostream>

#include "codeplug/default_image.h"
#include "image_tool/image_file.h"
#include "image_tool/image_report.h"
#include "image_tool/image_text.h"
#include "image_tool/json_reports.h"
#include "image_tool/number_text.h"
#include "image_tool/tool_files.h"

namespace {

bool load(ToolContext& ctx, const std::string& path, CodeplugImage* image, std::string* err) {
    if (loadToolImage(ctx, path, image, err)) return true;
    fail(ctx, kExitBadFile, *err);
    return false;
}

}  // namespace

int showCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    json.field("file", file);
    CodeplugImage image;
    std::string err;
    if (!load(ctx, file, &image, &err)) return json.finish(kExitBadFile, err);
    if (!json.enabled()) {
        ctx.out << inputName(file) << "\n\n" << showText(image);
        return kExitOk;
    }
    addSettings(json.writer(), image);
    addVerdict(json.writer(), image);
    return json.finish(kExitOk);
}

int exportCommand(const CommandArgs& args, ToolContext& ctx) {
    CodeplugImage image;
    std::string err;
    if (!load(ctx, args.files[0], &image, &err)) return kExitBadFile;
    const std::string text = exportText(image);
    if (!writeToolFile(ctx, args.output.value_or("-"),
                       {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, args.force, &err))
        return fail(ctx, kExitBadFile, err);
    return kExitOk;
}

int importCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    std::string text, err;
    if (!loadToolText(ctx, file, &text, &err)) return fail(ctx, kExitBadFile, err);
    CodeplugImage image;
    std::vector<ImportError> errors;
    if (!importText(text, &image, &errors)) {
        for (const ImportError& e : errors)
            ctx.err << inputName(file) << ":" << e.line << ": " << e.reason << "\n";
        return fail(ctx, kExitBadFile,
                    std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors") + "; " +
                        outputName(*args.output) + " not written");
    }
    if (image[kOffChecksum] != ImageChecksum(image)) {
        say(ctx) << "rv417k-image: note: the checksum line does not match the settings (their checksum is "
                 << hexByte(ImageChecksum(image)) << "); `check` will fail on " << outputName(*args.output)
                 << ", and `write` sets the checksum anyway. Write `checksum = auto` to have it computed.\n";
    }
    if (!writeToolFile(ctx, *args.output, image.bytes, args.force, &err)) return fail(ctx, kExitBadFile, err);
    return kExitOk;
}

int newCommand(const CommandArgs& args, ToolContext& ctx) {
    std::string err;
    if (!writeToolFile(ctx, *args.output, defaultImage().bytes, args.force, &err))
        return fail(ctx, kExitBadFile, err);
    return kExitOk;
}

int checkCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    json.field("file", file);
    CodeplugImage image;
    std::string err;
    if (!load(ctx, file, &image, &err)) return json.finish(kExitBadFile, err);
    const bool passed = passesValidityAndChecksum(image);
    const int code = passed ? kExitOk : kExitBadFile;
    if (!json.enabled()) {
        ctx.out << verdictText(image);
        return code;
    }
    json.field("passed", passed);
    addVerdict(json.writer(), image);
    return json.finish(code);
}

int diffCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string &fileA = args.files[0], &fileB = args.files[1];
    JsonResult json(ctx, args.json);
    json.field("a", fileA).field("b", fileB);
    if (fileA == "-" && fileB == "-") {
        fail(ctx, kExitUsage, "only one of A and B can be standard input");
        return json.finish(kExitUsage, "only one of A and B can be standard input");
    }
    CodeplugImage a, b;
    std::string err;
    if (!load(ctx, fileA, &a, &err) || !load(ctx, fileB, &b, &err)) return json.finish(kExitBadFile, err);
    const std::vector<SettingDifference> diffs = differences(a, b);
    const int code = diffs.empty() ? kExitOk : kExitDiffers;
    if (!json.enabled()) {
        ctx.out << diffText(diffs, inputName(fileA), inputName(fileB));
        return code;
    }
    json.field("same", diffs.empty());
    addDifferences(json.writer(), "differences", diffs, "a", "b");
    return json.finish(code);
}
