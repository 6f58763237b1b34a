/*
 * Reads from the ledger what has to be known about a hand-out: how a pager stands in an order,
 * which other order last wrote it, which position it gets and which cap codes a hand-out holds.
 * choosePosition prefers a position that was given back and turns to freshPosition only when none
 * of those fits. Nothing is reserved here: insertHandOut claims the position with its insert, and
 * reports a unique violation as Step::again so that the choice can be made anew.
 */
#include "ledger/hand_out_steps.h"

#include <algorithm>
#include <set>

#include "ledger/ledger_words.h"

Step readPagerInOrder(Database& db, std::int64_t orderId, std::uint32_t serial, PagerInOrder* out,
                      std::string* err) {
    std::vector<DbRow> rows;
    const DbError e = query(
        db,
        std::string("SELECT h.id, ") + kLatestHow +
            ", h.again, (SELECT COUNT(*) FROM issued_codes c WHERE c.hand_out_id = h.id AND c.forced <> 0), "
            "h.sequence, h.time, h.host, h.port FROM hand_outs h "
            "WHERE h.order_id = $1 AND h.serial = $2 ORDER BY h.id DESC",
        {orderId, std::int64_t{serial}}, &rows, err);
    if (e != DbError::none) return stepOf(e);
    *out = PagerInOrder{};
    // Rows come newest first, so the first one gives the latest state and the first written one
    // the last writing. With hand-out 5 written and 9 given back, the latest fields describe 9 and
    // the written fields 5.
    for (const DbRow& r : rows) {
        if (out->latestId == 0) {
            out->latestId = intOf(r[0]);
            if (!isNull(r[1])) out->latestHow = textOf(r[1]);
            out->latestAgain = intOf(r[2]) != 0;
            out->latestForced = intOf(r[3]) != 0;
            out->latestSequence = intOf(r[4]);
        }
        if (!out->written && textOf(r[1]) == "written") {
            out->written = true;
            out->writtenTime = textOf(r[5]);
            out->writtenBench = textOf(r[6]) + " " + textOf(r[7]);
        }
    }
    return Step::done;
}

Step readLastOtherOrder(Database& db, std::int64_t orderId, std::uint32_t serial, HandOut* out,
                        std::string* err) {
    std::vector<DbRow> rows;
    const DbError e =
        query(db,
              std::string("SELECT o.name, h.time FROM hand_outs h JOIN orders o ON o.id = h.order_id "
                          "WHERE h.serial = $1 AND h.order_id <> $2 AND ") +
                  kLatestHow + " = 'written' ORDER BY h.id DESC LIMIT 1",
              {std::int64_t{serial}, orderId}, &rows, err);
    if (e != DbError::none) return stepOf(e);
    // When no other order wrote the pager, *out keeps what it held before.
    if (!rows.empty()) {
        out->lastOrder = textOf(rows[0][0]);
        out->lastTime = textOf(rows[0][1]);
    }
    return Step::done;
}

namespace {

// Positions count from 0, so a limit of 10 admits 0 to 9. A negative limit sets no bound, and
// without a fits function the limit alone decides.
bool fits(const HandOutRequest& request, std::int64_t sequence) {
    return (request.limit < 0 || sequence < request.limit) && (!request.fits || request.fits(sequence));
}

/// How far an open-ended order with a fits() is searched past its last position.
constexpr std::int64_t kSearchAhead = 1000000;

Step freshPosition(Database& db, std::int64_t orderId, const HandOutRequest& request, Position* out,
                   std::string* err) {
    std::vector<DbRow> rows;
    if (!request.fits) {
        // Stepped orders: the next one after the last, since no position is ever skipped.
        const DbError e =
            query(db, "SELECT MAX(sequence) FROM hand_outs WHERE order_id = $1 AND takes_back = 0", {orderId},
                  &rows, err);
        if (e != DbError::none) return stepOf(e);
        // MAX over no rows gives NULL, so the first position is 0; after a highest of 6 it is 7.
        // Rows that take a position back are left out of the query, as they repeat a sequence
        // already counted.
        out->sequence = rows.empty() || isNull(rows[0][0]) ? 0 : intOf(rows[0][0]) + 1;
        return fits(request, out->sequence) ? Step::done : Step::refused;
    }
    const DbError e = query(db, "SELECT sequence FROM hand_outs WHERE order_id = $1 AND takes_back = 0",
                            {orderId}, &rows, err);
    if (e != DbError::none) return stepOf(e);
    std::set<std::int64_t> taken;
    for (const DbRow& r : rows) taken.insert(intOf(r[0]));
    // The bound ends the search when fits refuses everything. With 3 positions taken it covers 0
    // to 1000002, so at least a million free ones are tried.
    const std::int64_t end =
        request.limit >= 0 ? request.limit : static_cast<std::int64_t>(taken.size()) + kSearchAhead;
    for (std::int64_t s = 0; s < end; ++s) {
        if (taken.count(s) == 0 && fits(request, s)) {
            out->sequence = s;
            return Step::done;
        }
    }
    return Step::refused;
}

}  // namespace

Step choosePosition(Database& db, std::int64_t orderId, const HandOutRequest& request, Position* out,
                    std::string* err) {
    std::vector<DbRow> rows;
    // A given-back hand-out is offered until another one names it in takes_back. If 20 took the
    // place of 12, 12 is out for good, but 20 is offered in turn once it is given back.
    const DbError e = query(
        db,
        std::string("SELECT h.id, h.sequence FROM hand_outs h WHERE h.order_id = $1 AND ") + kLatestHow +
            " = 'given back' AND NOT EXISTS (SELECT 1 FROM hand_outs r WHERE r.order_id = "
            "h.order_id AND r.takes_back = h.id) ORDER BY h.sequence, h.id",
        {orderId}, &rows, err);
    if (e != DbError::none) return stepOf(e);
    for (const DbRow& r : rows) {
        if (fits(request, intOf(r[1]))) {
            *out = Position{intOf(r[1]), intOf(r[0])};
            return Step::done;
        }
    }
    *out = Position{};
    const Step s = freshPosition(db, orderId, request, out, err);
    // Only a refusal gets its message here; a failed query has its own in *err, which must not be
    // overwritten.
    if (s == Step::refused) {
        *err = request.limit >= 0
                   ? "every one of the order's " + std::to_string(request.limit) +
                         " positions that may go to pager " + ledgerSerialText(request.serial) +
                         " is handed out"
                   : "no position of the order may go to pager " + ledgerSerialText(request.serial);
    }
    return s;
}

// The codes are replaced even when the query fails, so the result has to be checked before they
// are used.
DbError readCodes(Database& db, std::int64_t handOutId, std::vector<SlotCode>* codes, std::string* err) {
    std::vector<DbRow> rows;
    const DbError e =
        query(db, "SELECT map, slot, code FROM issued_codes WHERE hand_out_id = $1 ORDER BY map, slot",
              {handOutId}, &rows, err);
    codes->clear();
    for (const DbRow& r : rows) {
        codes->push_back(SlotCode{static_cast<int>(intOf(r[0])), static_cast<int>(intOf(r[1])),
                                  static_cast<std::uint32_t>(intOf(r[2]))});
    }
    return e;
}
