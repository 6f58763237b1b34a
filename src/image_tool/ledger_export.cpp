/*
 * Writes the attempts kept in the ledger as a CSV log. ledgerExport opens the books, fetches the
 * attempts, has attemptsAsLog build the whole text in memory and only then writes it, so a failed
 * query produces no output file. The list from logColumns() sets the columns of both the header
 * and the rows, and fieldOf finds the value for each.
 */
#include "image_tool/ledger_export.h"

#include <cstdint>
#include <ostream>

#include "image_tool/batch_log.h"
#include "image_tool/ledger_choice.h"
#include "image_tool/sha256.h"
#include "image_tool/tool_files.h"
#include "ledger/ledger_words.h"

namespace {

/// A column of the log for an attempt; the log's slot and cap code are the first stepped slot's.
std::string fieldOf(const LedgerAttempt& a, const std::string& column) {
    // The names must match those of logColumns(). One that is not handled here falls through to
    // the empty string at the end, so a new column needs a line here or it stays blank without an
    // error.
    if (column == "time") return a.time;
    if (column == "run_id") return a.bench.runId;
    if (column == "attempt") return std::to_string(a.attempt);
    if (column == "serial_number") return a.serial ? ledgerSerialText(*a.serial) : "";
    // An attempt may have several codes or none. The first one fills both slot and cap_code, so
    // the two belong together; without codes both are empty.
    if (column == "slot") return a.codes.empty() ? "" : ledgerSlotName(a.codes[0].map, a.codes[0].slot);
    if (column == "cap_code") return a.codes.empty() ? "" : ledgerCodeText(a.codes[0].code);
    if (column == "image_file") return a.imageFile;
    // The hash is computed from the image bytes kept in the books, not from the file named in
    // image_file. Without an image the field is empty, since hashing no bytes would still give a
    // hash that looks real.
    if (column == "image_sha256") return a.image.empty() ? "" : sha256Hex(a.image);
    if (column == "backup_file") return a.backupFile;
    if (column == "result") return a.result;
    if (column == "stage") return a.stage;
    if (column == "reason") return a.reason;
    if (column == "tool_version") return a.bench.toolVersion;
    return {};
}

int ledgerExport(const CommandArgs& args, ToolContext& ctx) {
    // Checked before the ledger is opened, so a call without --csv does nothing to it.
    if (!args.csv) return fail(ctx, kExitUsage, "ledger export needs --csv (the one format it writes)");
    std::string err;
    int code = kExitOk;
    const auto books = openToolLedger(args, &err, &code);
    if (books == nullptr) return fail(ctx, code, err);
    // Goes through say() and not to ctx.out as in init, status and release, because the CSV itself
    // goes to standard output by default.
    say(ctx) << "Ledger: " << books->shown() << "\n";
    std::vector<LedgerAttempt> attempts;
    // Without --order the name passed is empty, which asks for the attempts of every order.
    if (const LedgerResult r = books->attempts(args.order.value_or(""), &attempts, &err);
        r != LedgerResult::ok) {
        return fail(ctx, exitOfLedger(r), err);
    }
    const std::string text = attemptsAsLog(attempts);
    if (!writeToolFile(ctx, args.output.value_or("-"),
                       {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, args.force, &err)) {
        return fail(ctx, kExitBadFile, err);
    }
    return kExitOk;
}

}  // namespace

// No attempts give the header line alone, so the output still has its columns.
std::string attemptsAsLog(const std::vector<LedgerAttempt>& attempts) {
    std::string text;
    for (const std::string& column : logColumns()) text += (text.empty() ? "" : ",") + column;
    text += "\n";
    for (const LedgerAttempt& a : attempts) {
        std::string line;
        for (const std::string& column : logColumns())
            line += (line.empty() ? "" : ",") + csvField(fieldOf(a, column));
        text += line + "\n";
    }
    return text;
}

// kLedgerCommand lists this entry, which is how it is reached as `ledger export`. The need for
// --csv is not stated in the table but checked in ledgerExport, whose message can name the reason.
constexpr CommandInfo kLedgerExportCommand{
    .name = "export",
    .summary = "every attempt of the books as a CSV log",
    .help =
        "Writes every attempt the ledger holds (of one order with --order) in the columns of the CSV\n"
        "log of `series -l LOG`: the hash of the image each pager was given, and the slot and cap\n"
        "code a series handed out. The CSV goes to standard output, or to -o FILE. --csv is needed:\n"
        "it is the one format.\n",
    .optionsHelp =
        "  --csv           the CSV log's format (needed)\n"
        "  --order NAME    only the attempts of that order\n"
        "  --ledger LEDGER the books (as for `ledger init`)\n",
    .takes = kEvery | options(Option::csv, Option::output, Option::force, Option::order, Option::ledger),
    .run = ledgerExport};
