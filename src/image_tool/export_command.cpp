/*
 * Turns one image file into text and writes it to standard output or to a named file. The operands
 * are checked first, then the image is loaded, converted in memory and written, so a file that
 * does not load leaves the output untouched. Each failure ends in json.finish with the exit code
 * and the reason.
 */
#include "image_tool/export_command.h"

#include <cstdint>

#include "image_tool/file_command_steps.h"
#include "image_tool/json_reports.h"
#include "image_tool/tool_files.h"
#include "settings/image_text.h"

namespace {

int exportCommand(const CommandArgs& args, ToolContext& ctx) {
    // Without -o the output is "-", so the test below catches a missing -o and an explicit -o -
    // alike.
    const std::string output = args.output.value_or("-");
    JsonResult json(ctx, args.json);
    json.keys({"file", "written"}).field("file", args.files[0]);
    if (output == "-" && args.json) {
        const std::string why = "--json needs -o TEXT: the text and the object both want standard output";
        return json.finish(fail(ctx, kExitUsage, why), why);
    }
    CodeplugImage image;
    std::string err;
    // loadImageOrSay has already said the failure, so only the code is passed on; the failed write
    // below has to call fail itself.
    if (!loadImageOrSay(ctx, args.files[0], &image, &err)) return json.finish(kExitBadFile, err);
    const std::string text = exportText(image);
    // The braces pass a view of the bytes of `text`, not a copy, so `text` must live until the
    // write returns.
    if (!writeToolFile(ctx, output, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                       args.force, &err))
        return json.finish(fail(ctx, kExitBadFile, err), err);
    // Set only after the write has succeeded, so a failed run does not name the output as written.
    json.field("written", output);
    return json.finish(kExitOk);
}

}  // namespace

// The entry of the command, for the tool's table.
constexpr CommandInfo kExportCommand{
    .name = "export",
    .operands = "FILE",
    .outputName = "TEXT",
    .summary = "the image as text, one line per setting",
    .help =
        "Writes the image FILE as text: one `name = value` line per setting, grouped by screen,\n"
        "`#` comments, and the bytes that no screen edits (reserved and pager-owned bytes, spare\n"
        "bits) in hexadecimal, so that nothing is lost. The text goes to standard output, or\n"
        "to TEXT with -o. Edit it and `import` it to get an image back. FILE - reads standard\n"
        "input, -o - writes standard output.\n"
        "\n"
        "A value is the screen's text (\"Personal\", \"152.8400 MHz\", \"17.578 ms\"); `code N` gives\n"
        "any raw value of a field. A right checksum is written as `checksum = auto`, which\n"
        "computes it again on import, so that an edit of a setting touches its own line alone.\n"
        "\n"
        "JSON (--json, with -o TEXT, as the text and the object cannot share standard output):\n"
        "file; written (TEXT, or null when it was not written); exit_code, and reason when it\n"
        "failed.\n",
    .optionsHelp = "  --json          what came of it as one JSON object (needs -o TEXT, not -o -)\n",
    .minFiles = 1,
    .maxFiles = 1,
    .takes = kEvery | options(Option::output, Option::force, Option::json),
    .run = exportCommand};
