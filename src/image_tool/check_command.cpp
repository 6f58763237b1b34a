#include "image_tool/check_command.h"

#include <ostream>

#include "image_tool/file_command_steps.h"
#include "image_tool/json_reports.h"
#include "settings/image_report.h"

namespace {

int checkCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    json.keys({"file", "passed", "validity_test", "checksum"}).field("file", file);
    CodeplugImage image;
    std::string err;
    if (!loadImageOrSay(ctx, file, &image, &err)) return json.finish(kExitBadFile, err);
    const bool passed = passesValidityAndChecksum(image);
    const int code = passed ? kExitOk : kExitBadFile;
    if (!json.enabled()) {
        // -q: the exit code says it all; an error still has its message.
        if (ctx.verbosity != Verbosity::quiet) ctx.out << verdictText(image);
        return code;
    }
    json.field("passed", passed);
    addVerdict(json.writer(), image);
    return json.finish(code);
}

}  // namespace

// The entry of the command, for the tool's table.
constexpr CommandInfo kCheckCommand{
    .name = "check",
    .operands = "FILE",
    .summary = "the validity test and the checksum",
    .help =
        "Runs the validity test that a pager read applies, and compares byte 0xFF with the\n"
        "checksum. Exit 0 when both pass, 2 when either fails (each broken condition is named).\n"
        "FILE - reads standard input. With -q nothing is printed but errors: the exit code tells.\n"
        "\n"
        "JSON (--json): file; passed; validity_test {passed, failures}; checksum {stored,\n"
        "computed, correct}; exit_code, and reason when the file cannot be read.\n",
    .optionsHelp = "  --json          the verdict as one JSON object\n",
    .minFiles = 1,
    .maxFiles = 1,
    .takes = kEvery | options(Option::json),
    .run = checkCommand};
