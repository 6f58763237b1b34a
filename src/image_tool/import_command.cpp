/*
 * Turns a text form into an image file in a fixed order: load the text, parse it, test the image's
 * validity, note a wrong checksum, write. A step that fails ends the command before the write, so
 * a bad text leaves the output as it was. The endings go through JsonResult::finish, which makes
 * the exit code and the JSON object agree. The line numbers gathered while parsing are kept for
 * the messages of the validity test.
 */
#include "image_tool/import_command.h"

#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "charset/control_escape.h"
#include "image_tool/file_command_steps.h"
#include "image_tool/json_reports.h"
#include "image_tool/tool_files.h"
#include "settings/image_text.h"
#include "settings/number_text.h"

namespace {

/// The image of a text, each bad line said on the error stream; false, with `why`, when it has one.
bool imageOfText(ToolContext& ctx, const CommandArgs& args, const std::string& text, CodeplugImage* image,
                 std::map<std::string, int, std::less<>>* lines, std::string* why) {
    // importText collects its errors instead of stopping at the first, so one run shows them
    // together. The closing reason counts them: "1 error; ..." or "3 errors; ...".
    std::vector<ImportError> errors;
    if (importText(text, image, &errors, lines)) return true;
    for (const ImportError& e : errors)
        ctx.err << inputName(args.files[0]) << ":" << e.line << ": " << escapeControls(e.reason) << "\n";
    *why = std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors") + "; " +
           outputName(*args.output) + " not written";
    // The failure is reported here, which is why importCommand hands kExitBadFile straight to
    // finish() and does not call fail() again.
    fail(ctx, kExitBadFile, *why);
    return false;
}

// Reads args.files[0] and *args.output without a check; it relies on the command's table entry,
// which asks for exactly one file and needs the output option.
int importCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    // The keys are declared before anything can fail, so that an early ending still shows them, as
    // null.
    json.keys({"file", "written", "validity_test", "checksum"}).field("file", file);
    // Refused before the input is read, since the image bytes and the JSON object would mix on one
    // stream.
    if (*args.output == "-" && args.json)
        return json.finish(fail(ctx, kExitUsage, "-o - and --json both want standard output"),
                           "-o - and --json both want standard output");
    std::string text, err;
    if (!loadToolText(ctx, file, &text, &err)) return json.finish(fail(ctx, kExitBadFile, err), err);
    CodeplugImage image;
    std::map<std::string, int, std::less<>> lines;
    if (!imageOfText(ctx, args, text, &image, &lines, &err)) return json.finish(kExitBadFile, err);
    // Added before the validity test can end the command, so the object of a refused image still
    // says which conditions broke and what its checksums are.
    if (json.enabled()) addVerdict(json.writer(), image);
    const auto place = [&](const std::string& name) -> std::string {
        const auto it = lines.find(name);
        return it == lines.end()
                   ? ""
                   : inputName(file) + ":" + std::to_string(it->second) + ": " + escapeControls(name) + ": ";
    };
    // Comes before the checksum note and the write, so a refused image causes neither.
    if (!passesAsImported(ctx, args, *args.output, image, place, &err)) return json.finish(kExitBadFile, err);
    // A wrong checksum is only noted. The image is written with the checksum the text gave, not a
    // corrected one, so that importing an export gives back the same bytes.
    if (image[kOffChecksum] != ImageChecksum(image)) {
        say(ctx) << "rv417k-image: note: the checksum line does not match the settings (their checksum is "
                 << hexByte(ImageChecksum(image)) << "); `check` will fail on " << outputName(*args.output)
                 << ", and `write` sets the checksum anyway. Write `checksum = auto` to have it computed.\n";
    }
    if (!writeToolFile(ctx, *args.output, image.bytes, args.force, &err))
        return json.finish(fail(ctx, kExitBadFile, err), err);
    // Set only after the write succeeded; on a failed write finish() makes it null.
    json.field("written", *args.output);
    return json.finish(kExitOk);
}

}  // namespace

// The entry of the command, for the tool's table.
constexpr CommandInfo kImportCommand{
    .name = "import",
    .operands = "TEXT",
    .summary = "an image from its text form",
    .help =
        "Reads a text form as `export` writes it and writes the image FILE (256 bytes). Every\n"
        "setting must be given exactly once. Each bad line is reported with its line number and\n"
        "the reason, and then nothing is written. `import` of an `export` gives back the same\n"
        "256 bytes. TEXT - reads standard input, -o - writes standard output.\n"
        "\n"
        "The text may begin with a UTF-8 byte-order mark. Values are taken also as show prints\n"
        "them (1200 bps, 7.5 mSec, ENB), in any letter case. The two preactive widths may be left\n"
        "out: they then are what the screen sets with the text's baud rate. An image that fails\n"
        "the validity test (a title character the pager refuses, say) is warned of with the line\n"
        "of each broken condition and not written, exit 2, unless --allow-invalid.\n"
        "\n"
        "JSON (--json, not with -o -, as the image and the object cannot share standard output):\n"
        "file (TEXT); written (FILE, or null when it was not written); validity_test {passed,\n"
        "failures} and checksum {stored, computed, correct} of the image the text gives, null\n"
        "when the text gives none; exit_code, and reason when it failed.\n",
    .optionsHelp =
        "  --allow-invalid  write an image that fails the validity test all the same\n"
        "  --json          what came of it as one JSON object (not with -o -)\n",
    .minFiles = 1,
    .maxFiles = 1,
    .takes = kEvery | options(Option::output, Option::force, Option::allowInvalid, Option::json),
    .needs = options(Option::output),
    .run = importCommand};
