/*
 * Creates the ledger's tables and raises them version by version. bringSchemaUpToDate first reads
 * the version outside a transaction and goes on only when it is too old. Then migrate runs under
 * inTransaction: it takes the lock, reads the version again, and for each step runs the statements
 * that schemaStep gives and statementsOf cuts apart. Each step ends with a row in ledger_version,
 * whose highest number is the schema's version, so tables and version are committed together.
 */
#include "ledger/ledger_schema.h"

#include <vector>

#include "ledger/ledger_sql.h"

namespace {

// Append-only: a hand-out, its settlement, a release and an attempt are each rows of their
// own, never updated. A position of an order, and a cap code, are held once by the database's
// own unique indexes: a position (or code) given back is taken again by a row that names the
// hand-out it takes back (takes_back), so the index lets it in once more, and only once.
// Forced cap codes stand apart (the partial index leaves them out).
constexpr const char* kVersion1 = R"sql(
CREATE TABLE ledger_version (
    version BIGINT NOT NULL,
    time TEXT NOT NULL,
    tool_version TEXT NOT NULL
);
CREATE TABLE orders (
    id {id},
    name TEXT NOT NULL UNIQUE,
    step BIGINT NOT NULL,
    size BIGINT NOT NULL,
    image_sha256 TEXT NOT NULL,
    list_sha256 TEXT NOT NULL,
    list_rows BIGINT NOT NULL,
    time TEXT NOT NULL
);
CREATE TABLE order_slots (
    order_id BIGINT NOT NULL REFERENCES orders (id),
    map BIGINT NOT NULL,
    slot BIGINT NOT NULL,
    start BIGINT NOT NULL,
    PRIMARY KEY (order_id, map, slot)
);
CREATE TABLE hand_outs (
    id {id},
    order_id BIGINT NOT NULL REFERENCES orders (id),
    sequence BIGINT NOT NULL CHECK (sequence >= 0),
    takes_back BIGINT NOT NULL DEFAULT 0,
    serial BIGINT NOT NULL,
    again BIGINT NOT NULL DEFAULT 0,
    force_given BIGINT NOT NULL DEFAULT 0,
    time TEXT NOT NULL,
    host TEXT NOT NULL,
    port TEXT NOT NULL,
    run_id TEXT NOT NULL,
    pid BIGINT NOT NULL,
    pid_start TEXT NOT NULL,
    tool_version TEXT NOT NULL
);
CREATE UNIQUE INDEX hand_outs_position ON hand_outs (order_id, sequence, takes_back);
CREATE INDEX hand_outs_serial ON hand_outs (serial);
CREATE TABLE issued_codes (
    hand_out_id BIGINT NOT NULL REFERENCES hand_outs (id),
    map BIGINT NOT NULL,
    slot BIGINT NOT NULL,
    code BIGINT NOT NULL,
    takes_back BIGINT NOT NULL DEFAULT 0,
    forced BIGINT NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX issued_codes_once ON issued_codes (code, takes_back) WHERE forced = 0;
CREATE INDEX issued_codes_hand_out ON issued_codes (hand_out_id);
CREATE TABLE settlements (
    id {id},
    hand_out_id BIGINT NOT NULL REFERENCES hand_outs (id),
    how TEXT NOT NULL CHECK (how IN ('written', 'failed', 'differs', 'given back', 'unknown')),
    by_whom TEXT NOT NULL CHECK (by_whom IN ('run', 'release', 'dead run', 'import')),
    time TEXT NOT NULL
);
CREATE INDEX settlements_hand_out ON settlements (hand_out_id);
CREATE TABLE attempts (
    id {id},
    command TEXT NOT NULL,
    hand_out_id BIGINT REFERENCES hand_outs (id),
    order_id BIGINT REFERENCES orders (id),
    serial BIGINT,
    attempt BIGINT NOT NULL,
    image {bytes},
    image_file TEXT NOT NULL,
    result TEXT NOT NULL,
    stage TEXT NOT NULL,
    reason TEXT NOT NULL,
    backup_file TEXT NOT NULL,
    time TEXT NOT NULL,
    host TEXT NOT NULL,
    port TEXT NOT NULL,
    run_id TEXT NOT NULL,
    pid BIGINT NOT NULL,
    tool_version TEXT NOT NULL
);
CREATE INDEX attempts_serial ON attempts (serial);
CREATE INDEX attempts_order ON attempts (order_id)
)sql";

/// The two words the dialects spell apart.
std::string inDialect(std::string text, DbDialect dialect) {
    const bool sqlite = dialect == DbDialect::sqlite;
    // Both spellings of {id} let the database number the rows itself. The queries that take the
    // row with the highest id as the latest depend on that.
    const std::pair<std::string, std::string> words[] = {
        {"{id}", sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY"},
        {"{bytes}", sqlite ? "BLOB" : "BYTEA"},
    };
    for (const auto& [word, spelled] : words) {
        // The search goes on from the place just replaced, which ends because neither spelling
        // contains a marker itself.
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
            text.replace(at, word.size(), spelled);
        }
    }
    return text;
}

// Cuts at every semicolon and knows nothing of quotes or SQL comments, so the schema text must not
// hold a semicolon inside a literal.
std::vector<std::string> statementsOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (auto semi = text.find(';'); from < text.size(); semi = text.find(';', from)) {
        // The last statement needs no semicolon. For "A;\nB" the first cut gives "A" and sets from
        // to 2; then nothing is found, semi becomes 4, the piece "\nB" is kept, and from = 5 ends
        // the loop.
        if (semi == std::string::npos) semi = text.size();
        // A piece of only spaces and newlines is skipped, so empty text gives no statements.
        if (text.find_first_not_of(" \n", from) < semi) out.push_back(text.substr(from, semi - from));
        from = semi + 1;
    }
    return out;
}

/// An arbitrary key that every rv417k-image takes for the schema's lock.
constexpr std::int64_t kSchemaLockKey = 0x72763431374b;

// Returning Step::refused lets migrate pass the result straight on, which inTransaction does not
// try again. bringSchemaUpToDate calls it only for the message.
Step refuseNewer(int version, std::string* err) {
    *err = "the ledger's schema is version " + std::to_string(version) +
           ", made by a newer rv417k-image (this one knows up to version " +
           std::to_string(kLedgerSchemaVersion) + ")";
    return Step::refused;
}

// Must run inside a transaction: the PostgreSQL lock lasts until that ends, and a failure halfway
// has to undo the tables already created.
Step migrate(Database& db, const std::string& toolVersion, std::string* err) {
    if (db.dialect() == DbDialect::postgresql) {
        if (const DbError e = query(db, "SELECT pg_advisory_xact_lock($1)", {kSchemaLockKey}, nullptr, err);
            e != DbError::none) {
            return stepOf(e);
        }
    }
    int version = 0;
    // The version is read again under the lock, because another process may have migrated since
    // bringSchemaUpToDate looked. In that case the loop below has nothing to do.
    if (const DbError e = schemaVersionOf(db, &version, err); e != DbError::none) return stepOf(e);
    if (version > kLedgerSchemaVersion) return refuseNewer(version, err);
    for (; version < kLedgerSchemaVersion; ++version) {
        for (const std::string& statement : statementsOf(schemaStep(version, db.dialect()))) {
            if (const DbError e = query(db, statement, {}, nullptr, err); e != DbError::none)
                return stepOf(e);
        }
        // The row carries the version just reached: a new database starts at 0, runs step 0 and
        // records version 1.
        if (const DbError e =
                query(db, "INSERT INTO ledger_version (version, time, tool_version) VALUES ($1, $2, $3)",
                      {std::int64_t{version + 1}, ledgerTimeNow(), toolVersion}, nullptr, err);
            e != DbError::none) {
            return stepOf(e);
        }
    }
    return Step::done;
}

}  // namespace

// Only step 0 has a text. Raising kLedgerSchemaVersion needs a branch for the new step here as
// well, or migrate would record the new version without changing a table.
std::string schemaStep(int from, DbDialect dialect) {
    return from == 0 ? inDialect(kVersion1, dialect) : std::string{};
}

DbError schemaVersionOf(Database& db, int* version, std::string* err) {
    // The table is looked up first, since reading from a missing one is an error, which in
    // PostgreSQL would also abort the transaction of migrate. current_schema() keeps a table of
    // the same name in another schema from counting.
    const char* hasTable =
        db.dialect() == DbDialect::sqlite
            ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'ledger_version'"
            : "SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'ledger_version' "
              "AND table_schema = current_schema()";
    std::vector<DbRow> rows;
    DbError e = query(db, hasTable, {}, &rows, err);
    *version = 0;
    if (e != DbError::none || rows.empty() || intOf(rows[0][0]) == 0) return e;
    rows.clear();
    // MAX over an empty table gives one row with NULL, which intOf reads as 0.
    e = query(db, "SELECT MAX(version) FROM ledger_version", {}, &rows, err);
    if (e == DbError::none && !rows.empty()) *version = static_cast<int>(intOf(rows[0][0]));
    return e;
}

LedgerResult bringSchemaUpToDate(Database& db, const std::string& toolVersion, std::string* err) {
    int version = 0;
    if (const DbError e = schemaVersionOf(db, &version, err); e != DbError::none) return resultOf(e);
    // The usual case ends here, without a write transaction or a lock.
    if (version == kLedgerSchemaVersion) return LedgerResult::ok;
    if (version > kLedgerSchemaVersion) {
        refuseNewer(version, err);
        return LedgerResult::refused;
    }
    return inTransaction(
        db, [&](std::string* why) { return migrate(db, toolVersion, why); }, err);
}
