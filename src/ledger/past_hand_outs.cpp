// Ledger::recordPast: the hand-outs of a log written before the books, put in them.

#include "ledger/ledger.h"
#include "ledger/ledger_sql.h"
#include "ledger/ledger_words.h"

namespace {

/// Who holds the code under the index (pager serial and order), when anyone.
DbError holdersOf(Database& db, std::uint32_t code, std::vector<DbRow>* rows, std::string* err) {
    // Forced codes are left out because the unique index does not cover them, so they do not block
    // anyone.
    return query(
        db,
        "SELECT h.serial, o.name FROM issued_codes c JOIN hand_outs h ON h.id = c.hand_out_id JOIN orders o "
        "ON o.id = h.order_id WHERE c.code = $1 AND c.forced = 0",
        {std::int64_t{code}}, rows, err);
}

/// Done (and *already) when the same pager holds every code; refused when another holds one.
Step checkHolders(Database& db, const PastHandOut& past, bool* already, std::string* err) {
    // Counts the codes this pager holds already, whatever the order. All of them must be held for
    // *already to become true, and a hand-out without codes leaves it false.
    int same = 0;
    for (const SlotCode& c : past.codes) {
        std::vector<DbRow> rows;
        if (const DbError e = holdersOf(db, c.code, &rows, err); e != DbError::none) return stepOf(e);
        if (rows.empty()) continue;
        const auto serial = static_cast<std::uint32_t>(intOf(rows[0][0]));
        if (serial != past.serial) {
            *err = "cap code " + ledgerCodeText(c.code) + " is issued already: pager " +
                   ledgerSerialText(serial) + " in order " + textOf(rows[0][1]) + " has it";
            return Step::refused;
        }
        ++same;
    }
    *already = same > 0 && same == static_cast<int>(past.codes.size());
    return Step::done;
}

Step insertPast(Database& db, std::int64_t orderId, const PastHandOut& past, std::string* err) {
    const LedgerBench& b = past.bench;
    // The hand-out and its settlement share this one time; the present serves when the log gave
    // none.
    const std::string time = past.time.empty() ? ledgerTimeNow() : past.time;
    std::vector<DbRow> rows;
    // takes_back keeps its default of 0, so the unique index lets in one such row for each
    // position of an order.
    DbError e =
        query(db,
              "INSERT INTO hand_outs (order_id, sequence, serial, time, host, port, run_id, pid, pid_start, "
              "tool_version) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
              {orderId, past.sequence, std::int64_t{past.serial}, time, b.host, b.port, b.runId, b.pid,
               b.pidStart, b.toolVersion},
              &rows, err);
    // Trying again would not free the position, so this is a refusal and not Step::again.
    if (e == DbError::uniqueViolation) {
        *err = "position " + std::to_string(past.sequence) + " of the order is held by another hand-out";
        return Step::refused;
    }
    if (e != DbError::none) return stepOf(e);
    const std::int64_t id = intOf(rows.at(0).at(0));
    for (const SlotCode& c : past.codes) {
        e = query(db, "INSERT INTO issued_codes (hand_out_id, map, slot, code) VALUES ($1, $2, $3, $4)",
                  {id, std::int64_t{c.map}, std::int64_t{c.slot}, std::int64_t{c.code}}, nullptr, err);
        // When another process takes a code after checkHolders looked, the insert fails here.
        // Step::again rolls the hand-out back and starts over, so that checkHolders can find the
        // new holder and name it.
        if (e != DbError::none) return e == DbError::uniqueViolation ? Step::again : stepOf(e);
    }
    // Settling in the same transaction means that an imported hand-out does not stand open.
    return stepOf(
        query(db, "INSERT INTO settlements (hand_out_id, how, by_whom, time) VALUES ($1, $2, 'import', $3)",
              {id, settlementWord(past.how), time}, nullptr, err));
}

}  // namespace

LedgerResult Ledger::recordPast(std::int64_t orderId, const PastHandOut& past, bool* already,
                                std::string* err) {
    // The check and the inserts share one transaction, so a refusal or failure leaves no part of
    // the hand-out behind.
    return inTransaction(
        *db_,
        [&](std::string* why) {
            *already = false;
            const Step s = checkHolders(*db_, past, already, why);
            // When the pager holds everything already, s is done and the transaction commits
            // without a new row.
            return s != Step::done || *already ? s : insertPast(*db_, orderId, past, why);
        },
        err);
}
