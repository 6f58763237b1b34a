/*
 * Ties a series to its ledger. openSeriesLedger joins the order and brings its books up to date;
 * after that handOutPager reserves a position and fills in the image, and recordSeriesAttempt
 * settles that position and writes the attempt down. They share SeriesLedger: pending carries the
 * hand-out from one to the other, lost keeps why the books failed, and blocked keeps a refusal
 * that concerns the position and not the pager.
 */
#include "image_tool/series_ledger.h"

#include <ostream>

#include "charset/control_escape.h"
#include "image_tool/command_parser.h"
#include "image_tool/ledger_choice.h"
#include "image_tool/ledger_import.h"
#include "settings/number_text.h"

namespace {

/// The first line: the ledger in use (a run under sudo may open another user's) and the order.
void sayLedgerAndOrder(ToolContext& ctx, const SeriesLedger& l) {
    say(ctx) << "Ledger " << escapeControls(l.books->shown()) << ", order " << escapeControls(l.order.name);
    if (l.order.created)
        say(ctx) << " (new)\n";
    else
        say(ctx) << " (joined: " << l.order.programmed << (l.order.programmed == 1 ? " pager" : " pagers")
                 << " programmed)\n";
}

// The data phase is looked at before the outcome: a run that stopped ahead of it gives its
// position back, even if writeBegan was already set. Once it has begun, anything but ok or differs
// counts as failed.
Settlement settlementOf(const WriteAttemptEnd& end) {
    if (!end.run.dataPhaseBegan) return Settlement::givenBack;
    switch (end.outcome) {
        case LinkOutcome::ok:
            return Settlement::written;
        case LinkOutcome::differs:
            return Settlement::differs;
        default:
            return Settlement::failed;
    }
}

/// Whether the order holds the pager as programmed: a refusal of that pager, not of the position.
bool programmedInOrder(SeriesLedger& l, std::uint32_t serial) {
    std::vector<LedgerAttempt> attempts;
    std::string err;
    // Books that can't be read count as "not programmed" here, so the caller treats the refusal as
    // one of the position.
    if (l.books->attempts(l.order.name, &attempts, &err) != LedgerResult::ok) return false;
    for (const LedgerAttempt& a : attempts)
        if (a.serial == serial && a.result == "written") return true;
    return false;
}

void loseBooks(SeriesLedger& l, const std::string& why) {
    // The first reason stays; later failures don't replace it.
    if (l.lost.empty()) l.lost = why;
}

}  // namespace

bool wantsLedger(const CommandArgs& args, ToolContext& ctx, int* code) {
    LedgerLocation where;
    std::string err;
    // False has two meanings: no ledger is wanted, or the arguments are wrong. Only the second
    // sets *code, so the caller has to tell them apart by it.
    if (toolLedgerLocation(args, &where, &err)) return where.kind != LedgerLocation::Kind::none;
    noteUsageError(err);
    *code = fail(ctx, kExitUsage, err);
    return false;
}

namespace {

/// The log of --resume, written without the books, put into them before the first pager.
bool importResumedLog(ToolContext& ctx, const CommandArgs& args, SeriesLedger& l, int* code) {
    if (!args.resume) return true;
    LogImport import;
    std::string err;
    const LedgerResult r = importLog(*l.books, *args.resume, l.order.id, &import, &err);
    if (r == LedgerResult::ok) return true;
    *code = fail(ctx, import.unreadable ? kExitBadFile : exitOfLedger(r), err);
    return false;
}

}  // namespace

// On false, *code is set and the message has been given. joinOrder comes first because the import
// and the settling of dead runs need the order's id; the order is read again after both, so that
// the checks and the first line use the books as they then stand.
bool openSeriesLedger(ToolContext& ctx, const CommandArgs& args, const OrderPlan& plan, LedgerBench bench,
                      SeriesLedger* l, int* code) {
    std::string err;
    l->books = openToolLedger(args, &err, code);
    if (!l->books) {
        fail(ctx, *code, err + "; the series keeps its books there, so no pager was touched");
        return false;
    }
    l->bench = std::move(bench);
    LedgerResult r = l->books->joinOrder(plan, &l->order, &err);
    // A failed import has already reported itself and set *code, so it returns here and skips the
    // general ledger message below.
    if (r == LedgerResult::ok && !importResumedLog(ctx, args, *l, code)) return false;
    if (r == LedgerResult::ok) r = l->books->settleDeadRuns(l->order.id, l->bench, &err);
    if (r == LedgerResult::ok && !refreshOrder(*l)) {
        r = LedgerResult::unreachable;
        err = l->lost;
    }
    if (r != LedgerResult::ok) {
        *code = fail(ctx, exitOfLedger(r), "ledger " + l->books->shown() + ": " + err);
        return false;
    }
    // Sizes are compared only when both are nonzero: --count 20 on an order of 50 is refused,
    // while a size of 0 on either side passes.
    if (plan.size && l->order.size && plan.size != l->order.size) {
        *code = fail(ctx, kExitLedger,
                     "order " + l->order.name + " holds " + std::to_string(l->order.size) +
                         " pagers (this series: --count " + std::to_string(plan.size) +
                         "): a series that joins an order carries on as it began");
        return false;
    }
    sayLedgerAndOrder(ctx, *l);
    return true;
}

bool refreshOrder(SeriesLedger& l) {
    std::string err;
    // orderState fills l.order itself, so the flag left by joinOrder is carried across the call;
    // sayLedgerAndOrder needs it to choose between "new" and "joined".
    const bool created = l.order.created;
    if (l.books->orderState(l.order.id, &l.order, &err) != LedgerResult::ok) {
        loseBooks(l, err);
        return false;
    }
    l.order.created = created;
    return true;
}

// On entry *image holds the pager's own contents; on ok it holds what is to be written, and
// *capCode the first code handed out. On a refusal both are left as they were.
LinkOutcome handOutPager(ToolContext& ctx, SeriesLedger& l, const OrderPositions& positions,
                         std::uint32_t serial, bool again, bool force, CodeplugImage* image,
                         std::string* capCode, std::string* err) {
    HandOutRequest request{.serial = serial,
                           .bench = l.bench,
                           .again = again,
                           .force = force,
                           .codesOf = positions.codesOf,
                           .fits = nullptr,
                           .limit = positions.limit};
    // Without a fits rule the request keeps its null. The lambda refers to positions, so the
    // request must not outlive this call.
    if (positions.fits)
        request.fits = [&positions, serial](std::int64_t sequence) {
            return positions.fits(sequence, serial);
        };
    HandOut h;
    const LedgerResult r = l.books->handOut(l.order.id, request, &h, err);
    if (r != LedgerResult::ok) {
        // Any result other than refused means the books themselves failed. A refusal sets blocked
        // only if positions have no fits rule and this pager isn't already programmed in the
        // order; otherwise a different pager may still be served.
        if (r != LedgerResult::refused)
            loseBooks(l, *err);
        else if (!positions.fits && !programmedInOrder(l, serial))
            l.blocked = *err;  // a list's next pager may fit a row this one does not
        return LinkOutcome::refused;
    }
    // The position's whole image (a row of a list sets more than cap codes), with the bytes the
    // pager keeps as its own.
    const CodeplugImage pagerOwn = *image;
    *image = positions.imageOf(h.sequence);
    takeOverPagerBytes(*image, pagerOwn);
    // The codes go in last, so that those handed out stand whatever the position's image or the
    // pager's bytes held.
    writeCodes(*image, h.codes);
    if (positions.describe) say(ctx) << "  " << positions.describe(h.sequence) << "\n";
    *capCode = sevenDigits(h.codes.front().code);
    if (h.retry)
        say(ctx) << "  the same pager as before, whose write began: it gets its cap code "
                 << sevenDigits(h.codes.front().code) << " again\n";
    if (!h.lastOrder.empty())
        say(ctx) << "  this pager was last programmed in order " << escapeControls(h.lastOrder) << ", "
                 << h.lastTime << "\n";
    // pending lasts until recordSeriesAttempt settles it; last is not cleared there.
    l.pending = h;
    l.last = h;
    return LinkOutcome::ok;
}

void recordSeriesAttempt(SeriesLedger& l, const WriteAttemptEnd& end) {
    std::string err;
    // Without a pending hand-out there is nothing to settle, but the attempt is still recorded,
    // with hand-out id 0.
    if (l.pending && l.books->settle(l.pending->id, settlementOf(end), &err) != LedgerResult::ok)
        loseBooks(l, err);
    LedgerAttempt a;
    a.command = "series";
    a.handOutId = l.pending ? l.pending->id : 0;
    a.orderId = l.order.id;
    a.serial = end.serial;
    a.attempt = end.attempt;
    // The image is kept only if writing began; otherwise it stays empty.
    if (end.run.writeBegan) a.image.assign(end.run.written.bytes.begin(), end.run.written.bytes.end());
    a.imageFile = l.imageFile;
    a.result = linkResultWord(end.outcome);
    a.stage = end.run.stage;
    a.reason = end.error;
    a.backupFile = end.backup;
    a.bench = l.bench;
    // Cleared even when settling failed, so that the next attempt can't settle this hand-out by
    // mistake. The id was copied into the record above.
    l.pending.reset();
    if (l.books->recordAttempt(a, &err) != LedgerResult::ok) loseBooks(l, err);
}
