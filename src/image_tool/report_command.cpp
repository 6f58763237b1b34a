/*
 * Carries out the report command, from the ledger to one of three outputs. It opens the ledger,
 * fetches the records of one order or of all, turns each into a row and counts the rows with
 * problems, then hands the rows to the JSON, CSV or table writer. Each failure returns early with
 * an exit code and its reason, before any row is written.
 */
#include "image_tool/report_command.h"

#include <ostream>

#include "charset/control_escape.h"
#include "image_tool/json_reports.h"
#include "image_tool/ledger_choice.h"
#include "image_tool/report_rows.h"

namespace {

int reportCommand(const CommandArgs& args, ToolContext& ctx) {
    // Made before the first check, so that even a usage error ends through it and the JSON result
    // carries the reason.
    JsonResult json(ctx, args.json);
    if (args.csv && args.json) {
        const std::string why = "--csv and --json both want standard output";
        return json.finish(fail(ctx, kExitUsage, why), why);
    }
    std::string err;
    int code = kExitOk;
    // A null ledger means that opening failed; err and code then hold the reason and the exit code
    // to return.
    std::unique_ptr<Ledger> ledger = openToolLedger(args, &err, &code);
    if (!ledger) return json.finish(fail(ctx, code, err), err);
    say(ctx) << "Ledger: " << escapeControls(ledger->shown()) << "\n";
    json.field("ledger", ledger->shown());
    // The order field is present in either case, null when no order was asked for, so a reader of
    // the JSON need not test for a missing key.
    if (args.order)
        json.field("order", *args.order);
    else if (json.enabled())
        json.writer().key("order").null();
    std::vector<PagerRecord> records;
    // The ledger's own result is mapped to an exit code here, ahead of the row building, so a
    // failed query leaves no partial report.
    if (const LedgerResult r = ledger->report(args.order.value_or(""), &records, &err); r != LedgerResult::ok)
        return json.finish(fail(ctx, exitOfLedger(r), err), err);
    std::vector<ReportRow> rows;
    int withProblems = 0;
    for (const PagerRecord& record : records) {
        rows.push_back(reportRowOf(record));
        // Counts pagers, not problems: a row marked both write_failed and forced adds one.
        if (!rows.back().problems.empty()) ++withProblems;
    }
    // Returns before the table and the closing count below, since the count goes into the object
    // as a field instead.
    if (json.enabled()) {
        addReportJson(json.writer(), rows);
        json.field("pagers_with_problems", withProblems);
        return json.finish(kExitOk);
    }
    // Only the rows go to ctx.out; the ledger's name and the count go through say, which keeps a
    // redirected CSV free of them.
    ctx.out << (args.csv ? reportCsv(rows) : reportText(rows));
    say(ctx) << rows.size() << (rows.size() == 1 ? " pager, " : " pagers, ") << withProblems
             << " with problems\n";
    return kExitOk;
}

}  // namespace

// The entry of the command, for the tool's table.
constexpr CommandInfo kReportCommand{
    .name = "report",
    .summary = "what each pager of the ledger got, its problems marked",
    .help =
        "One row per pager the ledger knows (of the order NAME with --order, else of every\n"
        "order): its serial number, the cap code of each enabled slot of the image it was last\n"
        "given (1:A1=0500000), its title, the order, the time and the bench (host and port) it\n"
        "was last programmed at, how that ended, and the SHA-256 of the image it got (the table\n"
        "shows its first 16 hex digits). Problems are marked: write_failed (a write began and\n"
        "failed: the pager may hold part of its image), shared_cap_code (one of its cap codes\n"
        "is on another pager too), programmed_twice (in its order), forced (a cap code handed\n"
        "out again by --force). The count of pagers and of those with problems goes to the\n"
        "error stream.\n"
        "\n"
        "--csv writes a spreadsheet's CSV, fit for a carrier's provisioning import: a header,\n"
        "then a line per pager, a column per slot that any pager has enabled named as its\n"
        "setting (map1.a1.address), title.text as the text form writes it, then order, time,\n"
        "bench, result, image_sha256 and problems (separated by blanks).\n"
        "\n"
        "JSON (--json): ledger; order (null for every order); pagers [{serial_number, cap_codes\n"
        "{\"1:A1\": ...}, title, order, time, bench, result, image_sha256 (null when none),\n"
        "problems [...]}]; pagers_with_problems; exit_code, and reason when it failed.\n",
    .optionsHelp =
        "  --order NAME    the pagers of that order only\n"
        "  --csv           CSV for a spreadsheet instead of the table\n"
        "  --json          the rows as one JSON object\n",
    .takes = kEvery | options(Option::order, Option::csv, Option::json) |
             options(Option::ledger, Option::noLedger),
    .run = reportCommand};
