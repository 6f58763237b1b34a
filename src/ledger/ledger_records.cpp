// What each pager got: Ledger::recordAttempt, attempts, lastRecordOf and report.

#include "ledger/hand_out_steps.h"
#include "ledger/ledger.h"
#include "ledger/ledger_sql.h"
#include "ledger/ledger_words.h"

namespace {

/// The latest settlement of the hand-out of this alias, "open" while it has none.
std::string latestOf(const std::string& alias) {
    // Settlement rows are only added, so the highest id is the latest one. COALESCE matters to the
    // callers: a bare NULL would make a test such as <> 'given back' drop the row, while 'open'
    // lets a hand-out without a settlement pass it.
    return "COALESCE((SELECT s.how FROM settlements s WHERE s.hand_out_id = " + alias +
           ".id ORDER BY s.id DESC LIMIT 1), 'open')";
}

/// A query of one pager (serial $1), narrowed to an order ($2 on `column`) when orderId is not 0.
DbError pagerQuery(Database& db, std::string sql, const std::string& column, std::uint32_t serial,
                   std::int64_t orderId, const std::string& tail, std::vector<DbRow>* rows,
                   std::string* err) {
    // The filter goes between sql and tail, so sql must end inside its WHERE clause and tail may
    // hold only what follows one, such as ORDER BY or GROUP BY. Without an order the text has no
    // $2, and so only the serial is bound.
    if (orderId != 0) {
        sql += " AND " + column + " = $2";
        return query(db, sql + tail, {std::int64_t{serial}, orderId}, rows, err);
    }
    return query(db, sql + tail, {std::int64_t{serial}}, rows, err);
}

std::string benchOf(const DbValue& host, const DbValue& port) {
    return textOf(host) + " " + textOf(port);
}

/// The image the pager was last given, and what the record says where no hand-out does.
DbError readGivenImage(Database& db, std::uint32_t serial, std::int64_t orderId, PagerRecord* out,
                       std::int64_t* handOutId, std::string* err) {
    std::vector<DbRow> rows;
    // The LEFT JOIN keeps attempts that belong to no order; their order name comes back as NULL
    // and reads as empty text. Only attempts with the result 'written' and a stored image count,
    // so a later failed attempt does not hide the image before it.
    const DbError e =
        pagerQuery(db,
                   "SELECT a.image, a.time, a.host, a.port, a.result, o.name, a.hand_out_id FROM attempts "
                   "a LEFT JOIN orders o ON o.id = a.order_id WHERE a.serial = $1 AND a.command IN "
                   "('series', 'write', 'restore') AND a.result = 'written' AND a.image IS NOT NULL",
                   "a.order_id", serial, orderId, " ORDER BY a.id DESC LIMIT 1", &rows, err);
    // Finding no row is no error: out keeps its defaults and the caller's hand-out id stays 0.
    if (e != DbError::none || rows.empty()) return e;
    const DbRow& r = rows[0];
    out->image = bytesOf(r[0]);
    out->time = textOf(r[1]);
    out->bench = benchOf(r[2], r[3]);
    out->result = textOf(r[4]);
    out->order = textOf(r[5]);
    *handOutId = intOf(r[6]);
    return e;
}

/// The pager's latest hand-out: its order, bench, time and how it ended.
DbError readLatestHandOut(Database& db, std::uint32_t serial, std::int64_t orderId, PagerRecord* out,
                          std::int64_t* handOutId, std::string* err) {
    std::vector<DbRow> rows;
    // A plain JOIN loses nothing here, since order_id of a hand-out is NOT NULL and refers to
    // orders.
    const DbError e =
        pagerQuery(db,
                   "SELECT h.id, o.name, h.time, h.host, h.port, " + latestOf("h") +
                       " FROM hand_outs h JOIN orders o ON o.id = h.order_id WHERE h.serial = $1",
                   "h.order_id", serial, orderId, " ORDER BY h.id DESC LIMIT 1", &rows, err);
    if (e != DbError::none || rows.empty()) return e;
    const DbRow& r = rows[0];
    *handOutId = intOf(r[0]);
    // These four fields replace what readGivenImage put there, while the image stays. The record
    // can therefore pair the image of an earlier attempt with the order, time, bench and result of
    // a later hand-out.
    out->order = textOf(r[1]);
    out->time = textOf(r[2]);
    out->bench = benchOf(r[3], r[4]);
    out->result = textOf(r[5]);
    // The results 'written', 'given back' and 'open' leave this false.
    out->failedAfterWriteBegan =
        out->result == "failed" || out->result == "differs" || out->result == "unknown";
    return e;
}

/// Whether the query of the pager finds any row.
DbError anyRow(Database& db, const std::string& sql, const std::string& column, std::uint32_t serial,
               std::int64_t orderId, const std::string& tail, bool* found, std::string* err) {
    std::vector<DbRow> rows;
    // The rows themselves are not looked at, only whether there are some; a failed query sets
    // found to false as well as returning its error.
    const DbError e = pagerQuery(db, sql, column, serial, orderId, tail, &rows, err);
    *found = e == DbError::none && !rows.empty();
    return e;
}

DbError readProblems(Database& db, std::uint32_t serial, std::int64_t orderId, PagerRecord* out,
                     std::string* err) {
    // Grouping by order makes this a count within one order: two hand-outs of order 3 whose latest
    // settlement is 'written' give a row, but one in order 3 and one in order 4 give two groups of
    // one and no row.
    DbError e = anyRow(
        db, "SELECT h.order_id FROM hand_outs h WHERE h.serial = $1 AND " + latestOf("h") + " = 'written'",
        "h.order_id", serial, orderId, " GROUP BY h.order_id HAVING COUNT(*) > 1", &out->programmedTwice,
        err);
    if (e == DbError::none) {
        // There is no test of the settlement here, so a forced code counts even when its hand-out
        // was given back.
        e = anyRow(db,
                   "SELECT c.code FROM issued_codes c JOIN hand_outs h ON h.id = c.hand_out_id WHERE "
                   "h.serial = $1 AND "
                   "c.forced <> 0",
                   "h.order_id", serial, orderId, "", &out->forced, err);
    }
    if (e == DbError::none) {
        // The join pairs each code of this pager (c, h) with the same code under another serial
        // (d, g). Both hand-outs must not be given back, while open and failed ones still count.
        // An order narrows only the side of h, so the other pager may belong to any order.
        e = anyRow(db,
                   "SELECT c.code FROM issued_codes c JOIN hand_outs h ON h.id = c.hand_out_id JOIN "
                   "issued_codes d ON "
                   "d.code = c.code JOIN hand_outs g ON g.id = d.hand_out_id WHERE h.serial = $1 AND "
                   "g.serial <> h.serial "
                   "AND " +
                       latestOf("h") + " <> 'given back' AND " + latestOf("g") + " <> 'given back'",
                   "h.order_id", serial, orderId, "", &out->sharesCapCode, err);
    }
    return e;
}

// Builds the whole record from its queries in a fixed order and stops at the first error, which
// leaves out partly filled. An orderId of 0 means every order.
DbError pagerRecord(Database& db, std::uint32_t serial, std::int64_t orderId, PagerRecord* out,
                    std::string* err) {
    *out = PagerRecord{};
    out->serial = serial;
    std::int64_t imageHandOut = 0, latestHandOut = 0;
    // This must come before readLatestHandOut, which overwrites the fields that both of them set.
    DbError e = readGivenImage(db, serial, orderId, out, &imageHandOut, err);
    if (e == DbError::none) e = readLatestHandOut(db, serial, orderId, out, &latestHandOut, err);
    if (e == DbError::none && (latestHandOut != 0 || imageHandOut != 0)) {
        // The latest hand-out wins: with an image from hand-out 12 and a latest hand-out 15, the
        // codes are those of 15. The one behind the image serves only when no hand-out was found
        // for the pager; with neither, the codes stay empty.
        e = readCodes(db, latestHandOut != 0 ? latestHandOut : imageHandOut, &out->codes, err);
    }
    return e == DbError::none ? readProblems(db, serial, orderId, out, err) : e;
}

// Order names are unique in the schema, so one row at most comes back. No row gives an id of 0
// without an error, and telling that apart is left to the caller.
DbError orderIdOf(Database& db, const std::string& order, std::int64_t* id, std::string* err) {
    std::vector<DbRow> rows;
    const DbError e = query(db, "SELECT id FROM orders WHERE name = $1", {order}, &rows, err);
    *id = rows.empty() ? 0 : intOf(rows[0][0]);
    return e;
}

}  // namespace

// Adds one row with a single statement outside inTransaction, so a retry asked for by the database
// is not followed but returned as failed. The time stored is that of the call, not the one in the
// attempt.
LedgerResult Ledger::recordAttempt(const LedgerAttempt& a, std::string* err) {
    const LedgerBench& b = a.bench;
    DbValue serial, image;
    // Presence is tested rather than the value, so serial 0 is stored as 0 and only a missing
    // serial becomes NULL.
    if (a.serial) serial.emplace<std::int64_t>(*a.serial);
    // An empty image is stored as NULL, which is what the IS NOT NULL in readGivenImage relies on.
    if (!a.image.empty()) image.emplace<std::vector<std::uint8_t>>(a.image);
    return resultOf(
        query(*db_,
              "INSERT INTO attempts (command, hand_out_id, order_id, serial, attempt, image, image_file, "
              "result, stage, reason, backup_file, time, host, port, run_id, pid, tool_version) VALUES "
              "($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17)",
              {a.command, idOrNull(a.handOutId), idOrNull(a.orderId), serial, std::int64_t{a.attempt}, image,
               a.imageFile, a.result, a.stage, a.reason, a.backupFile, ledgerTimeNow(), b.host, b.port,
               b.runId, b.pid, b.toolVersion},
              nullptr, err));
}

namespace {

// The indexes follow the column list of the SELECT in Ledger::attempts, so the two must change
// together. The codes are not in the row; attempts reads them separately.
LedgerAttempt attemptOf(const DbRow& r) {
    LedgerAttempt a;
    a.command = textOf(r[0]);
    a.handOutId = intOf(r[1]);
    a.orderId = intOf(r[2]);
    // intOf would turn NULL into 0, so the test keeps an attempt without a serial apart from one
    // of pager 0.
    if (!isNull(r[3])) a.serial = static_cast<std::uint32_t>(intOf(r[3]));
    a.attempt = static_cast<int>(intOf(r[4]));
    a.image = bytesOf(r[5]);
    a.imageFile = textOf(r[6]);
    a.result = textOf(r[7]);
    a.stage = textOf(r[8]);
    a.reason = textOf(r[9]);
    a.backupFile = textOf(r[10]);
    a.time = textOf(r[11]);
    a.bench.host = textOf(r[12]);
    a.bench.port = textOf(r[13]);
    a.bench.runId = textOf(r[14]);
    a.bench.pid = intOf(r[15]);
    a.bench.toolVersion = textOf(r[16]);
    return a;
}

/// An order named by the user, or every order (0) when the name is empty.
LedgerResult namedOrder(Database& db, const std::string& order, std::int64_t* id, std::string* err) {
    *id = 0;
    if (order.empty()) return LedgerResult::ok;
    // A failed query and an unknown name part here: the first returns the database's error, the
    // second goes on to be refused with a message.
    if (const DbError e = orderIdOf(db, order, id, err); e != DbError::none) return resultOf(e);
    if (*id != 0) return LedgerResult::ok;
    *err = "the ledger holds no order " + order;
    return LedgerResult::refused;
}

}  // namespace

LedgerResult Ledger::attempts(const std::string& order, std::vector<LedgerAttempt>* out, std::string* err) {
    std::int64_t orderId = 0;
    if (const LedgerResult r = namedOrder(*db_, order, &orderId, err); r != LedgerResult::ok) return r;
    const std::string columns =
        "SELECT command, hand_out_id, order_id, serial, attempt, image, image_file, result, stage, reason, "
        "backup_file, time, host, port, run_id, pid, tool_version FROM attempts";
    std::vector<DbRow> rows;
    DbError e = orderId == 0
                    ? query(*db_, columns + " ORDER BY id", {}, &rows, err)
                    : query(*db_, columns + " WHERE order_id = $1 ORDER BY id", {orderId}, &rows, err);
    out->clear();
    // The loop ends at the first failure of readCodes, so on an error out may hold only the first
    // attempts. If the query itself failed, out is empty.
    for (std::size_t i = 0; e == DbError::none && i < rows.size(); ++i) {
        out->push_back(attemptOf(rows[i]));
        if (out->back().handOutId != 0) e = readCodes(*db_, out->back().handOutId, &out->back().codes, err);
    }
    return resultOf(e);
}

LedgerResult Ledger::lastRecordOf(std::uint32_t serial, PagerRecord* out, std::string* err) {
    if (const DbError e = pagerRecord(*db_, serial, 0, out, err); e != DbError::none) return resultOf(e);
    // Without an image the call is refused, yet out still holds whatever the hand-outs gave.
    if (!out->image.empty()) return LedgerResult::ok;
    *err = "the ledger holds no image written to pager " + ledgerSerialText(serial);
    return LedgerResult::refused;
}

LedgerResult Ledger::report(const std::string& order, std::vector<PagerRecord>* out, std::string* err) {
    std::int64_t orderId = 0;
    if (const LedgerResult r = namedOrder(*db_, order, &orderId, err); r != LedgerResult::ok) return r;
    std::vector<DbRow> rows;
    // UNION drops duplicates, so a pager with hand-outs and attempts is listed once, and ORDER BY
    // 1 sorts by serial. Only attempts need the NULL test, as the serial of a hand-out is NOT
    // NULL.
    DbError e =
        orderId == 0
            ? query(*db_,
                    "SELECT serial FROM hand_outs UNION SELECT serial FROM attempts WHERE serial IS NOT NULL "
                    "ORDER BY 1",
                    {}, &rows, err)
            : query(*db_,
                    "SELECT serial FROM hand_outs WHERE order_id = $1 UNION SELECT serial FROM attempts "
                    "WHERE order_id = $1 AND serial IS NOT NULL ORDER BY 1",
                    {orderId}, &rows, err);
    out->clear();
    for (std::size_t i = 0; e == DbError::none && i < rows.size(); ++i) {
        out->emplace_back();
        // The record is filled in place, so after an error the last element of out may be
        // incomplete.
        e = pagerRecord(*db_, static_cast<std::uint32_t>(intOf(rows[i][0])), orderId, &out->back(), err);
    }
    return resultOf(e);
}
