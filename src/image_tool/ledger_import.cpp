/*
 * Carries the issued cap codes of a CSV log into the ledger as hand-outs that are already settled.
 * importLog reads the log, takes one slot for the whole of it, asks placeOf for an order and a
 * position for each code, and records the code with recordPast. A Places value lives through that
 * loop, so the log's own order is joined at most once, and not before some code needs it. The
 * command function at the end opens the books, runs importLog without a series' order and prints
 * the counts.
 */
#include "image_tool/ledger_import.h"

#include <charconv>
#include <ostream>

#include "image_tool/batch_log.h"
#include "image_tool/ledger_choice.h"
#include "image_tool/tool_version.h"
#include "ledger/ledger_words.h"
#include "ledger/run_identity.h"

namespace {

/// "1:A1" as map and slot; 1:A1 when the log does not say (the first version's logs).
StepSlot slotOfLog(const std::string& text) {
    StepSlot s;
    // The whole text has to match, so "1:A7" or "4:A1" gives the default slot just as an empty
    // text does; no error is raised.
    if (text.size() == 4 && text[0] >= '1' && text[0] <= '3' && text[1] == ':' && text[2] == 'A' &&
        text[3] >= '1' && text[3] <= '6') {
        // Both numbers count from zero inside the program: "2:A3" becomes map 1, slot 2.
        s.map = text[0] - '1';
        s.slot = text[3] - '1';
    }
    return s;
}

std::uint32_t serialOf(const std::string& text) {
    // Stays 0 when the text does not start with a number or the number does not fit; leading zeros
    // do no harm, "0012345" gives 12345.
    std::uint32_t n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

/// Where a code goes: the order's position of its stepping, or the log's own order (whose
/// position is the code itself, so that every code has one).
struct Placement {
    std::int64_t orderId = 0, sequence = 0;
};

struct Places {
    OrderState into;  ///< the series' order; id 0: none
    StepSlot slot;    ///< the log's slot
    // 0 until placeOf has joined the log's own order; after that its id, used again for later
    // codes.
    std::int64_t ownOrder = 0;
};

LedgerResult placeOf(Ledger& books, Places& p, std::uint32_t code, Placement* out, LogImport* import,
                     std::string* err) {
    if (p.into.id != 0 && !p.into.slots.empty()) {
        const StepSlot& s = p.into.slots[0];
        // With start 1000 and step 8, code 1016 gets position 2, while 1017 is off the stepping
        // and goes to the log's own order. Codes below the start are ruled out before the
        // subtraction, and a step of 0 before the remainder is taken.
        if (s.map == p.slot.map && s.slot == p.slot.slot && code >= s.start && p.into.step > 0 &&
            (code - s.start) % p.into.step == 0) {
            *out = Placement{p.into.id, (code - s.start) / p.into.step};
            return LedgerResult::ok;
        }
    }
    if (p.ownOrder == 0) {
        const OrderPlan plan{"imported logs " + ledgerSlotName(p.slot.map, p.slot.slot),
                             {StepSlot{p.slot.map, p.slot.slot, 0}},
                             1,
                             0,
                             "",
                             "",
                             0};
        OrderState own;
        if (const LedgerResult r = books.joinOrder(plan, &own, err); r != LedgerResult::ok) return r;
        // Kept only after the join went well; the order's name reaches the caller at the same
        // moment, so it stays empty when no code went there.
        p.ownOrder = own.id;
        import->order = own.name;
    }
    *out = Placement{p.ownOrder, code};
    return LedgerResult::ok;
}

}  // namespace

LedgerResult importLog(Ledger& books, const std::string& path, std::int64_t orderId, LogImport* out,
                       std::string* err) {
    *out = LogImport{};
    SeriesBooks log;
    if (!readBooksFromLog(path, &log, err)) {
        // An unreadable log and a refusal by the ledger both return `refused`; this flag is what
        // tells them apart.
        out->unreadable = true;
        return LedgerResult::refused;
    }
    Places places;
    // The log's last slot stands for all of its codes.
    places.slot = slotOfLog(log.lastSlot);
    if (orderId != 0) {
        if (const LedgerResult r = books.orderState(orderId, &places.into, err); r != LedgerResult::ok)
            return r;
    }
    const LedgerBench bench = thisBench("", "import", std::string(toolVersion()));
    for (const auto& [code, entry] : log.issued) {
        Placement at;
        if (const LedgerResult r = placeOf(books, places, code, &at, out, err); r != LedgerResult::ok)
            return r;
        // Recorded with the time the log gives for the code, not the time of the import.
        const PastHandOut past{at.sequence,
                               serialOf(entry.serial),
                               {SlotCode{places.slot.map, places.slot.slot, code}},
                               Settlement::written,
                               entry.time,
                               bench};
        bool already = false;
        if (const LedgerResult r = books.recordPast(at.orderId, past, &already, err); r != LedgerResult::ok) {
            *err = path + ": " + *err;
            return r;
        }
        ++(already ? out->already : out->added);
    }
    return LedgerResult::ok;
}

namespace {

int ledgerImport(const CommandArgs& args, ToolContext& ctx) {
    std::string err;
    int code = kExitOk;
    const auto books = openToolLedger(args, &err, &code);
    if (books == nullptr) return fail(ctx, code, err);
    ctx.out << "Ledger: " << books->shown() << "\n";
    LogImport import;
    const LedgerResult r = importLog(*books, args.files[0], 0, &import, &err);
    // Has to come before the test of `r`, which would turn a bad file into a ledger exit code.
    if (import.unreadable) return fail(ctx, kExitBadFile, err);
    if (r != LedgerResult::ok) return fail(ctx, exitOfLedger(r), err);
    ctx.out << import.added << " issued cap code" << (import.added == 1 ? "" : "s") << " imported";
    if (!import.order.empty()) ctx.out << " into order " << import.order;
    ctx.out << "; " << import.already << " in the books already.\n";
    return kExitOk;
}

}  // namespace

constexpr CommandInfo kLedgerImportCommand{
    .name = "import",
    .operands = "LOG.csv",
    .summary = "put the cap codes of a log written without the ledger into it",
    .help =
        "Reads a CSV log of `series -l LOG` written before the ledger (this version's columns or the\n"
        "first version's) and records each cap code it issued, with the pager it went to, in the\n"
        "order \"imported logs MAP:SLOT\": from then on the ledger refuses them to any other pager.\n"
        "Importing a log again adds only what is missing. A cap code that the ledger holds for\n"
        "another pager is refused, naming it.\n",
    .optionsHelp = "  --ledger LEDGER the books (as for `ledger init`)\n",
    .minFiles = 1,
    .maxFiles = 1,
    .takes = kEvery | options(Option::ledger),
    .run = ledgerImport};
