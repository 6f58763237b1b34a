/*
 * Carries out `ledger init`, `status` and `release`, and gathers them with export and import under
 * the one `ledger` command. Each of the three finds its ledger, names it on the output, does one
 * operation on it and turns a failure into an exit code with exitOfLedger. Init works from the
 * location alone, since it makes the schema; status and release go through openToolLedger.
 */
#include "image_tool/ledger_command.h"

#include <array>
#include <charconv>
#include <ostream>

#include "charset/control_escape.h"
#include "image_tool/ledger_choice.h"
#include "image_tool/ledger_export.h"
#include "image_tool/ledger_import.h"
#include "image_tool/tool_version.h"
#include "ledger/ledger_words.h"

namespace {

/// Every command on the books names them first: a `sudo` run opens another user's default.
void nameLedger(ToolContext& ctx, const std::string& shown) {
    // The name can come from an option or the environment, so control characters in it are escaped
    // before they reach a terminal.
    ctx.out << "Ledger: " << escapeControls(shown) << "\n";
}

int ledgerInit(const CommandArgs& args, ToolContext& ctx) {
    LedgerLocation where;
    std::string err;
    if (!toolLedgerLocation(args, &where, &err)) return fail(ctx, kExitUsage, err);
    // toolLedgerLocation takes --no-ledger as a valid answer, so it has to be refused here;
    // openToolLedger does the same for the other subcommands.
    if (where.kind == LedgerLocation::Kind::none)
        return fail(ctx, kExitUsage, "--no-ledger: init works on the ledger");
    // Named before the work starts, so that a failure of init is also seen next to the ledger it
    // concerns.
    nameLedger(ctx, where.shown);
    const LedgerResult r = Ledger::init(where, &err, std::string(toolVersion()));
    if (r != LedgerResult::ok) return fail(ctx, exitOfLedger(r), err);
    ctx.out << "The schema is ready (version " << Ledger::schemaVersion() << ").\n";
    return kExitOk;
}

// One line of the status list, without escaping or a line break; the caller adds both. Hand-out 7
// starts as "  7  order ", then the order's name. A hand-out without a serial number is shown with
// the text for 0.
std::string openLine(const OpenHandOut& h) {
    return "  " + std::to_string(h.id) + "  order " + h.order + ", pager " +
           ledgerSerialText(h.serial.value_or(0)) + ", " + ledgerCodesText(h.codes) + ", " + h.host + " " +
           h.port + " since " + h.time + ": " +
           (h.runAlive ? "its run is still going" : "its run ended without a word");
}

int ledgerStatus(const CommandArgs& args, ToolContext& ctx) {
    std::string err;
    // openToolLedger overwrites this; the value counts only when it returns null.
    int code = kExitOk;
    const auto books = openToolLedger(args, &err, &code);
    if (books == nullptr) return fail(ctx, code, err);
    nameLedger(ctx, books->shown());
    std::vector<OpenHandOut> open;
    if (const LedgerResult r = books->openHandOuts(&open, &err); r != LedgerResult::ok) {
        return fail(ctx, exitOfLedger(r), err);
    }
    // Open hand-outs are a finding, not a failure: the command returns kExitOk with or without
    // them.
    if (open.empty()) {
        ctx.out << "No hand-out is open: every cap code handed out is settled.\n";
        return kExitOk;
    }
    ctx.out << "Open hand-outs (the pager may hold their cap codes; ID, then what was handed out):\n";
    // The whole line is escaped, as order, host and port are text from the books. The line break
    // is added afterwards, so that it is not escaped too.
    for (const OpenHandOut& h : open) ctx.out << escapeControls(openLine(h)) << "\n";
    ctx.out << "A run that ended without a word is settled by resuming its series on that bench, or by\n"
               "`rv417k-image ledger release ID` (the cap codes stay issued), or with --give-back once\n"
               "the pager was seen not to hold them.\n";
    return kExitOk;
}

// The ID is checked before the ledger is opened, so a mistyped one never touches the books.
int ledgerRelease(const CommandArgs& args, ToolContext& ctx) {
    std::int64_t id = 0;
    const std::string& word = args.files[0];
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), id);
    // The whole word must be a positive number. "12x" parses as 12 but leaves the x, so `end`
    // falls short; an empty word, "abc" or a number too big for 64 bits sets `ec`; "0" and "-3"
    // parse and fail the last test.
    if (ec != std::errc{} || end != word.data() + word.size() || id <= 0) {
        return fail(ctx, kExitUsage, "ID must be the number of a hand-out, as `ledger status` lists it");
    }
    std::string err;
    int code = kExitOk;
    const auto books = openToolLedger(args, &err, &code);
    if (books == nullptr) return fail(ctx, code, err);
    nameLedger(ctx, books->shown());
    // giveBack decides what becomes of the cap codes: false keeps them issued for good, true
    // returns them to the order. Giving back codes that a pager still holds would let a second
    // pager get the same ones.
    if (const LedgerResult r = books->release(id, args.giveBack, &err); r != LedgerResult::ok) {
        return fail(ctx, exitOfLedger(r), err);
    }
    ctx.out << "Hand-out " << id
            << (args.giveBack ? " given back: its cap codes go to the order's next pager.\n"
                              : " released: its cap codes stay issued, never handed out again.\n");
    return kExitOk;
}

// Shared by init and status; release has a text of its own, because it also takes --give-back.
constexpr std::string_view kLedgerOptionsHelp =
    "  --ledger LEDGER the books: a SQLite file, or postgresql://... (default: RV417K_LEDGER,\n"
    "                  else $XDG_DATA_HOME/rv417k/ledger.sqlite)\n";

constexpr CommandInfo kInit{
    .name = "init",
    .summary = "create the ledger's schema, or bring an older one up to date",
    .help =
        "Creates the tables of the books in the ledger, or migrates those of an older version, one\n"
        "at a time (two at once wait for each other). A database administrator runs it once for a\n"
        "PostgreSQL ledger; the benches' role then needs only to read and add rows. A SQLite file\n"
        "is made at its first use without it.\n",
    .optionsHelp = kLedgerOptionsHelp,
    .takes = kEvery | options(Option::ledger),
    .run = ledgerInit};

// Takes no --give-back, as it only lists; settling is left to release.
constexpr CommandInfo kStatus{
    .name = "status",
    .summary = "the hand-outs that are not settled",
    .help =
        "Names the ledger, then lists every hand-out whose run has not said how it ended: the\n"
        "pager may hold its cap codes. Its run is still going, or it ended without a word (kill -9,\n"
        "a power cut); `ledger release` or resuming the series settles it.\n",
    .optionsHelp = kLedgerOptionsHelp,
    .takes = kEvery | options(Option::ledger),
    .run = ledgerStatus};

// ledgerRelease reads args.files[0] without a check, so it depends on minFiles being 1 here.
constexpr CommandInfo kRelease{
    .name = "release",
    .operands = "ID",
    .summary = "settle a hand-out whose run ended without a word",
    .help =
        "Settles the open hand-out ID (as `ledger status` lists it) by hand: its cap codes stay\n"
        "issued and are never handed out again. With --give-back, once the pager was seen not to\n"
        "hold them, they go back to the order for its next pager. A hand-out whose run is still\n"
        "going, or that is settled, is refused.\n",
    .optionsHelp =
        "  --give-back     the pager does not hold the cap codes: the order hands them out again\n"
        "  --ledger LEDGER the books (as for `ledger init`)\n",
    .minFiles = 1,
    .maxFiles = 1,
    .takes = kEvery | options(Option::ledger, Option::giveBack),
    .run = ledgerRelease};

// Holds addresses only, so the export and import entries can be defined in other files. The count
// must grow with the list: more entries than 5 do not compile, and a count that is too large
// leaves null pointers at the end.
constexpr std::array<const CommandInfo*, 5> kSubcommands{&kInit, &kStatus, &kRelease, &kLedgerExportCommand,
                                                         &kLedgerImportCommand};

}  // namespace

// Has no run function of its own, as the work is in the subcommands. The extern declaration in the
// header gives this constant external linkage; a constexpr object without it would be local to its
// file.
constexpr CommandInfo kLedgerCommand{
    .name = "ledger",
    .summary = "the books: init, status, release, export --csv, import",
    .help =
        "The ledger keeps the books of every bench: orders, the cap codes they handed out, and every\n"
        "attempt at a pager with the image it was given. A SQLite file on this PC by default, or one\n"
        "PostgreSQL database for several (--ledger postgresql://..., or RV417K_LEDGER); the\n"
        "password of a PostgreSQL role lives in ~/.pgpass, never in the connection string.\n",
    .subcommands = kSubcommands,
};
