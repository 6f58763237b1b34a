// The ledger's opening and its orders.

#include "ledger/ledger.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "ledger/ledger_schema.h"
#include "ledger/ledger_sql.h"
#include "ledger/ledger_words.h"
#include "ledger/postgres_database.h"
#include "ledger/sqlite_database.h"

namespace {

/// The message of a failure, said once of the ledger it is about.
std::string aboutLedger(const LedgerLocation& where, const std::string& why) {
    // Drops a leading "the ledger: " from the reason so that the name is not said twice: "the
    // ledger: locked" becomes "the ledger (SQLite /a/b): locked".
    const std::string said = "the ledger: ";
    return "the ledger (" + where.shown + "): " + (why.starts_with(said) ? why.substr(said.size()) : why);
}

// Null means failure, with *err filled; the DbError is not passed on, only its text. Kind::none
// leaves db null and so fails like a store that cannot be opened.
std::unique_ptr<Database> openDatabase(const LedgerLocation& where, std::string* err) {
    DbError why = DbError::none;
    std::string reason;
    std::unique_ptr<Database> db;
    switch (where.kind) {
        case LedgerLocation::Kind::sqlite:
            db = openSqliteDatabase(where.target, &why, &reason);
            break;
        case LedgerLocation::Kind::postgresql:
            db = openPostgresDatabase(where.target, &why, &reason);
            break;
        case LedgerLocation::Kind::none:
            reason = "no ledger chosen";
            break;
    }
    if (db == nullptr) *err = aboutLedger(where, reason);
    return db;
}

}  // namespace

Ledger::Ledger(std::unique_ptr<Database> db) : db_(std::move(db)) {}

int Ledger::schemaVersion() {
    return kLedgerSchemaVersion;
}

// The schema is brought up to date before the Ledger is made, so the caller's first query already
// meets the current tables.
std::unique_ptr<Ledger> Ledger::open(const LedgerLocation& where, std::string* err,
                                     const std::string& toolVersion) {
    std::unique_ptr<Database> db = openDatabase(where, err);
    if (db == nullptr) return nullptr;
    if (bringSchemaUpToDate(*db, toolVersion, err) != LedgerResult::ok) {
        *err = aboutLedger(where, *err);
        return nullptr;
    }
    auto ledger = std::make_unique<Ledger>(std::move(db));
    ledger->shown_ = where.shown;
    return ledger;
}

// Takes the same steps as open, but drops the connection at the end and keeps only the result. Any
// failure to open counts as unreachable, whatever its cause.
LedgerResult Ledger::init(const LedgerLocation& where, std::string* err, const std::string& toolVersion) {
    std::unique_ptr<Database> db = openDatabase(where, err);
    if (db == nullptr) return LedgerResult::unreachable;
    const LedgerResult r = bringSchemaUpToDate(*db, toolVersion, err);
    if (r != LedgerResult::ok) *err = aboutLedger(where, *err);
    return r;
}

namespace {

// Sorts its own copy by map, then slot, so that two series naming the same slots in another order
// compare equal; the caller's plan is untouched.
std::vector<StepSlot> sortedSlots(std::vector<StepSlot> slots) {
    std::sort(slots.begin(), slots.end(), [](const StepSlot& a, const StepSlot& b) {
        return a.map != b.map ? a.map < b.map : a.slot < b.slot;
    });
    return slots;
}

std::string slotsText(const std::vector<StepSlot>& slots) {
    std::string text;
    for (const StepSlot& s : slots) {
        if (!text.empty()) text += ' ';
        text += ledgerSlotName(s.map, s.slot) + " from " + ledgerCodeText(s.start);
    }
    return text.empty() ? "no stepped slot" : text;
}

/// What a later series must agree with; empty when it does.
std::string disagreement(const OrderPlan& plan, const OrderState& order) {
    std::string text;
    // The tests run in a fixed order and only the first difference is told. With step 2 on the
    // books and 1 in the plan the text is "--step 2 (this series: 1)". size and listRows are not
    // compared, so a series with another count may join.
    if (sortedSlots(plan.slots) != sortedSlots(order.slots)) {
        text = "slots " + slotsText(sortedSlots(order.slots)) +
               " (this series: " + slotsText(sortedSlots(plan.slots)) + ")";
    } else if (plan.step != order.step) {
        text = "--step " + std::to_string(order.step) + " (this series: " + std::to_string(plan.step) + ")";
    } else if (plan.imageSha256 != order.imageSha256) {
        text = "an image of SHA-256 " + order.imageSha256 + " (this series: " + plan.imageSha256 + ")";
    } else if (plan.listSha256 != order.listSha256) {
        text = order.listSha256.empty()
                   ? "no row list (this series has one)"
                   : "a row list of SHA-256 " + order.listSha256 +
                         " (this series: " + (plan.listSha256.empty() ? "none" : plan.listSha256) + ")";
    }
    return text;
}

/// The name of an order of its own: the time and the process, which no other series shares.
std::string orderNameOfItsOwn(int tries) {
    // The time is UTC, to the second, and the PID follows it. For PID 4711 the name ends in -4711
    // at tries 0 and in -4711-2 at tries 1.
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string name = "order-" + std::string(stamp) + "-" + std::to_string(getpid());
    return tries == 0 ? name : name + "-" + std::to_string(tries + 1);
}

// Declared ahead for createOrder, which reads the new order back. key must match byName: the name
// as text when true, the id otherwise.
DbError readOrder(Database& db, const DbValue& key, bool byName, OrderState* out, bool* found,
                  std::string* err);

// Must run inside a transaction, so that no other series sees the order before its slots are
// there.
Step createOrder(Database& db, const OrderPlan& plan, const std::string& name, OrderState* out,
                 std::string* err) {
    std::vector<DbRow> rows;
    const DbError e =
        query(db,
              "INSERT INTO orders (name, step, size, image_sha256, list_sha256, list_rows, time) "
              "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
              {name, std::int64_t{plan.step}, std::int64_t{plan.size}, plan.imageSha256, plan.listSha256,
               std::int64_t{plan.listRows}, ledgerTimeNow()},
              &rows, err);
    // Another series made the order meanwhile: this one joins it, the next time round.
    if (e == DbError::uniqueViolation) return Step::again;
    if (e != DbError::none) return stepOf(e);
    const std::int64_t id = intOf(rows.at(0).at(0));
    for (const StepSlot& s : plan.slots) {
        const DbError es =
            query(db, "INSERT INTO order_slots (order_id, map, slot, start) VALUES ($1, $2, $3, $4)",
                  {id, std::int64_t{s.map}, std::int64_t{s.slot}, std::int64_t{s.start}}, nullptr, err);
        if (es != DbError::none) return stepOf(es);
    }
    bool found = false;
    // Reads the rows back instead of copying the plan, so a new order and a joined one are filled
    // in the same way, slots sorted.
    if (const DbError er = readOrder(db, id, false, out, &found, err); er != DbError::none) return stepOf(er);
    // Set after readOrder, which resets *out and would clear the flag.
    out->created = true;
    return Step::done;
}

// A named order is looked up once and joined if it is there. Without a name, a hit belongs to
// another series, so the loop goes on with the next suffix until a name is free.
Step joinOrCreate(Database& db, const OrderPlan& plan, OrderState* out, std::string* err) {
    for (int tries = 0;; ++tries) {
        const std::string name = plan.name.empty() ? orderNameOfItsOwn(tries) : plan.name;
        bool found = false;
        if (const DbError e = readOrder(db, name, true, out, &found, err); e != DbError::none)
            return stepOf(e);
        if (!found) return createOrder(db, plan, name, out, err);
        if (!plan.name.empty()) break;
    }
    if (const std::string differs = disagreement(plan, *out); !differs.empty()) {
        *err = "order " + out->name + " holds " + differs +
               ": a series that joins an order carries on as it began";
        return Step::refused;
    }
    return Step::done;
}

// CASE without ELSE gives NULL, which COUNT skips. how is NULL for an open hand-out, and NULL <>
// 'given back' is not true in SQL, hence the separate IS NULL. One each of written, failed, given
// back and open makes programmed 1 and issued 3.
DbError countHandOuts(Database& db, OrderState* out, std::string* err) {
    std::vector<DbRow> rows;
    const DbError e = query(db,
                            std::string("SELECT COUNT(CASE WHEN how = 'written' THEN 1 END), "
                                        "COUNT(CASE WHEN how IS NULL OR how <> 'given back' THEN 1 END) FROM "
                                        "(SELECT ") +
                                kLatestHow + " AS how FROM hand_outs h WHERE h.order_id = $1) latest",
                            {out->id}, &rows, err);
    if (e == DbError::none && !rows.empty()) {
        out->programmed = static_cast<int>(intOf(rows[0][0]));
        out->issued = static_cast<int>(intOf(rows[0][1]));
    }
    return e;
}

DbError readOrder(Database& db, const DbValue& key, bool byName, OrderState* out, bool* found,
                  std::string* err) {
    std::vector<DbRow> rows;
    const std::string sql =
        std::string("SELECT id, name, step, size, image_sha256, list_sha256, list_rows FROM orders WHERE ") +
        (byName ? "name = $1" : "id = $1");
    DbError e = query(db, sql, {key}, &rows, err);
    *found = e == DbError::none && !rows.empty();
    // Not found is no error: DbError::none comes back, *found is false and *out keeps what it
    // held.
    if (!*found) return e;
    const DbRow& r = rows[0];
    *out = OrderState{};
    out->id = intOf(r[0]);
    out->name = textOf(r[1]);
    out->step = static_cast<std::uint32_t>(intOf(r[2]));
    out->size = static_cast<int>(intOf(r[3]));
    out->imageSha256 = textOf(r[4]);
    out->listSha256 = textOf(r[5]);
    out->listRows = static_cast<int>(intOf(r[6]));
    // Emptied so that the order's own row cannot be read as a slot below if the next query fails.
    rows.clear();
    e = query(db, "SELECT map, slot, start FROM order_slots WHERE order_id = $1 ORDER BY map, slot",
              {out->id}, &rows, err);
    for (const DbRow& s : rows) {
        out->slots.push_back(StepSlot{static_cast<int>(intOf(s[0])), static_cast<int>(intOf(s[1])),
                                      static_cast<std::uint32_t>(intOf(s[2]))});
    }
    return e == DbError::none ? countHandOuts(db, out, err) : e;
}

}  // namespace

// The body may run more than once; each round looks the name up afresh, so the loser of a race to
// create the order ends up joining it.
LedgerResult Ledger::joinOrder(const OrderPlan& plan, OrderState* out, std::string* err) {
    return inTransaction(
        *db_, [&](std::string* why) { return joinOrCreate(*db_, plan, out, why); }, err);
}

// A plain read with no transaction around it; an unknown id is refused, while a database failure
// goes through resultOf.
LedgerResult Ledger::orderState(std::int64_t orderId, OrderState* out, std::string* err) {
    bool found = false;
    const DbError e = readOrder(*db_, orderId, false, out, &found, err);
    if (e != DbError::none) return resultOf(e);
    if (!found) {
        *err = "the ledger holds no order " + std::to_string(orderId);
        return LedgerResult::refused;
    }
    return LedgerResult::ok;
}
