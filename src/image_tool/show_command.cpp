/*
 * Loads one image and prints its settings, either as text or as a JSON object that adds the
 * validity test and the checksum as separate members. Both forms are made from the same loaded
 * image, and a file that cannot be loaded ends the command before either is begun.
 */
#include "image_tool/show_command.h"

#include <ostream>

#include "image_tool/file_command_steps.h"
#include "image_tool/json_reports.h"
#include "image_tool/tool_files.h"
#include "settings/image_report.h"

namespace {

int showCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    json.keys({"file", "settings", "validity_test", "checksum"}).field("file", file);
    CodeplugImage image;
    std::string err;
    // The same reason serves the message and the JSON result, so err has to be filled before
    // finish is called.
    if (!loadImageOrSay(ctx, file, &image, &err)) return json.finish(kExitBadFile, err);
    // The text form returns from here, so standard output carries one form and never a mix of
    // both.
    if (!json.enabled()) {
        ctx.out << inputName(file) << "\n\n" << showText(image);
        return kExitOk;
    }
    addSettings(json.writer(), image);
    addVerdict(json.writer(), image);
    // An image that fails the validity test still ends with kExitOk: the verdict is part of the
    // output, not of the exit code.
    return json.finish(kExitOk);
}

}  // namespace

// The entry of the command, for the tool's table.
constexpr CommandInfo kShowCommand{
    .name = "show",
    .operands = "FILE",
    .summary = "every setting of the image, as the screens show them",
    .help =
        "Prints every setting of the image FILE, grouped and named as the ten screens of the\n"
        "programming program show them: the cap codes with ENB/DSB, alerting types, data features\n"
        "and message type labels (under the image's display mode) of the three maps, the display\n"
        "mode, dealer and serial numbers, the icon and operation setup, the power-on title, the\n"
        "frequencies in MHz and widths in mSec of the RF receiver setup and the 4-line display\n"
        "setup; then the validity test and the checksum. FILE - reads standard input.\n"
        "\n"
        "JSON (--json): file; settings, an object by setting name (as the text form names them),\n"
        "each with group, label, shown (the value as show prints it) and value (as the text\n"
        "form writes it); validity_test {passed, failures}; checksum {stored, computed,\n"
        "correct}; exit_code, and reason when the file cannot be read.\n",
    .optionsHelp = "  --json          the settings and the tests as one JSON object\n",
    .minFiles = 1,
    .maxFiles = 1,
    .takes = kEvery | options(Option::json),
    .run = showCommand};
