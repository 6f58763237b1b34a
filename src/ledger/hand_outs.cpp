// Hand-outs and how they end: Ledger::handOut, settle, release, settleDeadRuns, openHandOuts.

#include "ledger/hand_out_steps.h"
#include "ledger/ledger.h"
#include "ledger/ledger_sql.h"
#include "ledger/ledger_words.h"
#include "ledger/run_identity.h"

namespace {

/// The earlier hand-out of this pager whose write may have reached it: handed out again, with
/// the same cap codes, since the pager may hold them.
bool isRetry(const PagerInOrder& pager) {
    // No settlement yet counts like a failed one, since that write may have begun, and so does
    // every other word. Only "written" and "given back" rule a retry out; latestId 0 means there
    // is no earlier hand-out at all.
    return pager.latestId != 0 && pager.latestHow.value_or("failed") != "written" &&
           pager.latestHow.value_or("failed") != "given back";
}

// The order of the tests matters: an unfinished hand-out of the pager comes back before the
// --again rule is applied. If hand-out 5 was written and hand-out 9, made with --again, failed,
// the next call returns 9 without asking for --again.
Step handOutOnce(Database& db, std::int64_t orderId, const HandOutRequest& request, HandOut* out,
                 std::string* err) {
    *out = HandOut{};
    PagerInOrder pager;
    if (const Step s = readPagerInOrder(db, orderId, request.serial, &pager, err); s != Step::done) return s;
    if (const Step s = readLastOtherOrder(db, orderId, request.serial, out, err); s != Step::done) return s;
    if (isRetry(pager)) {
        out->id = pager.latestId;
        out->sequence = pager.latestSequence;
        out->retry = true;
        // Taken from the stored hand-out, not from this request: a retry inserts no row, so the
        // flags must be those already on the books.
        out->again = pager.latestAgain;
        out->forced = pager.latestForced;
        return stepOf(readCodes(db, out->id, &out->codes, err));
    }
    if (pager.written && !request.again) {
        *err = "pager " + ledgerSerialText(request.serial) + " was programmed in this order already, on " +
               pager.writtenTime + " (" + pager.writtenBench + "); --again programs it once more";
        return Step::refused;
    }
    // Says what happened, not what was asked: request.again for a pager never written in this
    // order leaves it false.
    out->again = pager.written;
    Position at;
    if (const Step s = choosePosition(db, orderId, request, &at, err); s != Step::done) return s;
    return insertHandOut(db, orderId, request, at, out, err);
}

// latest is empty while the hand-out is open, that is, has no settlement; the run fields then
// serve to tell whether its process still lives.
struct HandOutState {
    bool found = false;
    std::optional<std::string> latest;
    std::string host, pidStart;
    std::int64_t pid = 0;
};

DbError readHandOut(Database& db, std::int64_t id, HandOutState* out, std::string* err) {
    std::vector<DbRow> rows;
    const DbError e = query(
        db,
        std::string("SELECT ") + kLatestHow + ", h.host, h.pid, h.pid_start FROM hand_outs h WHERE h.id = $1",
        {id}, &rows, err);
    *out = HandOutState{};
    // A missing id is no database error: the answer is DbError::none with found still false, which
    // callers must test before they use the rest.
    if (e != DbError::none || rows.empty()) return e;
    out->found = true;
    if (!isNull(rows[0][0])) out->latest = textOf(rows[0][0]);
    out->host = textOf(rows[0][1]);
    out->pid = intOf(rows[0][2]);
    out->pidStart = textOf(rows[0][3]);
    return e;
}

// Adds a row even when the hand-out has one already; readers go by the latest, so an earlier word
// stays on the books but no longer counts.
DbError insertSettlement(Database& db, std::int64_t id, const std::string& how, const char* by,
                         std::string* err) {
    return query(db, "INSERT INTO settlements (hand_out_id, how, by_whom, time) VALUES ($1, $2, $3, $4)",
                 {id, how, std::string(by), ledgerTimeNow()}, nullptr, err);
}

// A retry reuses its hand-out's id, so a second settlement is normal: "failed" may be followed by
// "written". Only "given back" closes a hand-out here.
Step settleOnce(Database& db, std::int64_t id, Settlement how, std::string* err) {
    HandOutState h;
    if (const DbError e = readHandOut(db, id, &h, err); e != DbError::none) return stepOf(e);
    if (!h.found) {
        *err = "the ledger holds no hand-out " + std::to_string(id);
        return Step::refused;
    }
    if (h.latest == "given back") {
        *err =
            "hand-out " + std::to_string(id) + " was given back: its position may have gone to another pager";
        return Step::refused;
    }
    // A run that ended before its data phase gives nothing back when an earlier run of the same
    // hand-out began one: the pager may hold its cap code since then, so it keeps what it was.
    std::string word = settlementWord(how);
    // With "failed" as the latest word, givenBack adds another "failed"; with no settlement yet it
    // goes in as it is and frees the position.
    if (how == Settlement::givenBack && h.latest) word = *h.latest;
    return stepOf(insertSettlement(db, id, word, "run", err));
}

// Accepts two states only: open with its run gone, which may become "unknown" or "given back", and
// "unknown", which may only become "given back".
Step releaseOnce(Database& db, std::int64_t id, bool giveBack, std::string* err) {
    HandOutState h;
    if (const DbError e = readHandOut(db, id, &h, err); e != DbError::none) return stepOf(e);
    const std::string name = "hand-out " + std::to_string(id);
    if (!h.found) {
        *err = "the ledger holds no " + name;
        return Step::refused;
    }
    if (h.latest && *h.latest != "unknown") {
        *err = name + " is settled already (" + *h.latest + "): there is nothing to release";
        return Step::refused;
    }
    if (h.latest && !giveBack) {
        *err = name +
               " is kept as issued already; --give-back gives it back when the pager was seen not to hold it";
        return Step::refused;
    }
    // While the process is there the pager may be in the middle of its write, so neither outcome
    // can be decided by hand.
    if (!h.latest && runAlive(h.host, h.pid, h.pidStart)) {
        *err = name + " belongs to a run still going (PID " + std::to_string(h.pid) + " on " + h.host + ")";
        return Step::refused;
    }
    return stepOf(insertSettlement(db, id, giveBack ? "given back" : "unknown", "release", err));
}

}  // namespace

LedgerResult Ledger::handOut(std::int64_t orderId, const HandOutRequest& request, HandOut* out,
                             std::string* err) {
    return inTransaction(
        *db_, [&](std::string* why) { return handOutOnce(*db_, orderId, request, out, why); }, err);
}

LedgerResult Ledger::settle(std::int64_t handOutId, Settlement how, std::string* err) {
    return inTransaction(
        *db_, [&](std::string* why) { return settleOnce(*db_, handOutId, how, why); }, err);
}

LedgerResult Ledger::release(std::int64_t handOutId, bool giveBack, std::string* err) {
    return inTransaction(
        *db_, [&](std::string* why) { return releaseOnce(*db_, handOutId, giveBack, why); }, err);
}

LedgerResult Ledger::settleDeadRuns(std::int64_t orderId, const LedgerBench& bench, std::string* err) {
    return inTransaction(
        *db_,
        [&](std::string* why) {
            std::vector<DbRow> rows;
            // Host is part of the filter because a process can be looked up on its own machine
            // only; hand-outs of other hosts and ports are left as they are.
            DbError e = query(
                *db_,
                std::string("SELECT h.id, h.host, h.pid, h.pid_start FROM hand_outs h WHERE h.order_id = "
                            "$1 AND h.host = $2 AND h.port = $3 AND ") +
                    kLatestHow + " IS NULL",
                {orderId, bench.host, bench.port}, &rows, why);
            for (std::size_t i = 0; e == DbError::none && i < rows.size(); ++i) {
                const DbRow& r = rows[i];
                if (runAlive(textOf(r[1]), intOf(r[2]), textOf(r[3]))) continue;
                // "unknown" keeps the codes issued, and isRetry then gives the same pager the same
                // codes when it comes back.
                e = insertSettlement(*db_, intOf(r[0]), "unknown", "dead run", why);
            }
            return stepOf(e);
        },
        err);
}

// Lists every open hand-out, those of live runs included; runAlive tells them apart.
LedgerResult Ledger::openHandOuts(std::vector<OpenHandOut>* out, std::string* err) {
    std::vector<DbRow> rows;
    DbError e = query(*db_,
                      std::string("SELECT h.id, o.name, h.time, h.host, h.port, h.run_id, h.serial, h.pid, "
                                  "h.pid_start FROM hand_outs h JOIN orders o ON o.id = h.order_id WHERE ") +
                          kLatestHow + " IS NULL ORDER BY h.id",
                      {}, &rows, err);
    out->clear();
    for (std::size_t i = 0; e == DbError::none && i < rows.size(); ++i) {
        const DbRow& r = rows[i];
        OpenHandOut h;
        h.id = intOf(r[0]);
        h.order = textOf(r[1]);
        h.time = textOf(r[2]);
        h.host = textOf(r[3]);
        h.port = textOf(r[4]);
        h.runId = textOf(r[5]);
        h.serial = static_cast<std::uint32_t>(intOf(r[6]));
        h.runAlive = runAlive(h.host, intOf(r[7]), textOf(r[8]));
        // A failure ends the loop, yet this entry is still added with what it has, so the list
        // counts only when the result is ok.
        e = readCodes(*db_, h.id, &h.codes, err);
        out->push_back(std::move(h));
    }
    return resultOf(e);
}
