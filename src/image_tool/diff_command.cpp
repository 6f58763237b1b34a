/*
 * Loads two images, compares them setting by setting and gives the differences as text or as one
 * JSON object. Both forms return the same exit code, which rests only on whether the list of
 * differences is empty. A wrong pair of operands or an image that fails to load ends the run
 * before the comparison.
 */
#include "image_tool/diff_command.h"

#include <ostream>
#include <vector>

#include "image_tool/file_command_steps.h"
#include "image_tool/json_reports.h"
#include "image_tool/tool_files.h"
#include "settings/image_report.h"

namespace {

int diffCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string &fileA = args.files[0], &fileB = args.files[1];
    JsonResult json(ctx, args.json);
    json.keys({"a", "b", "same", "differences"}).field("a", fileA).field("b", fileB);
    // Standard input can be read through only once, so a second - would find nothing left.
    if (fileA == "-" && fileB == "-") {
        fail(ctx, kExitUsage, "only one of A and B can be standard input");
        return json.finish(kExitUsage, "only one of A and B can be standard input");
    }
    CodeplugImage a, b;
    std::string err;
    // The || stops at the first failure: when A does not load, B is not tried, and err tells of A.
    if (!loadImageOrSay(ctx, fileA, &a, &err) || !loadImageOrSay(ctx, fileB, &b, &err))
        return json.finish(kExitBadFile, err);
    const std::vector<SettingDifference> diffs = differences(a, b);
    const int code = diffs.empty() ? kExitOk : kExitDiffers;
    if (!json.enabled()) {
        ctx.out << diffText(diffs, inputName(fileA), inputName(fileB));
        return code;
    }
    // An empty list is a result too: same is then true, and the exit code is kExitOk.
    json.field("same", diffs.empty());
    addDifferences(json.writer(), "differences", diffs, "a", "b");
    return json.finish(code);
}

}  // namespace

// The entry of the command, for the tool's table.
constexpr CommandInfo kDiffCommand{
    .name = "diff",
    .operands = "A B",
    .summary = "the settings that differ between two images",
    .help =
        "Lists by name every setting whose value differs between the images A and B, with both\n"
        "values. Exit 0 when none differ, 4 when some do. One of A and B may be -, standard input.\n"
        "\n"
        "JSON (--json): a, b (the files); same; differences [{name, a, b}] with the values as the\n"
        "text form writes them; exit_code, and reason when a file cannot be read.\n",
    .optionsHelp = "  --json          the differences as one JSON object\n",
    .minFiles = 2,
    .maxFiles = 2,
    .takes = kEvery | options(Option::json),
    .run = diffCommand};
