/*
 * Runs the PostgreSQL side of the Database interface against a real server: values going in and
 * out, transactions, and the DbError kind that each failure comes to. Every test opens its
 * connections through the fixture's connect or openPostgresDatabase itself. Where visibility,
 * locks or a lost connection matter, a second connection plays the other party. Statements
 * expected to succeed go through the fixture's run and rowsOf, while those expected to fail call
 * Database::run directly so that the kind and the message can be checked.
 */
#include "ledger/postgres_database.h"

#include <gtest/gtest.h>

#include "support/postgres_server.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class PostgresDatabaseTest : public PostgresTest {
  protected:
    // Returns null after a failed expectation, as a fatal assertion cannot be used in a function
    // that returns a value. Callers therefore assert the pointer before they use it.
    std::unique_ptr<Database> connect(const std::string& user = PostgresServer::kAdmin) {
        DbError why = DbError::none;
        std::string err;
        std::unique_ptr<Database> db = openPostgresDatabase(conninfo(user), &why, &err);
        EXPECT_TRUE(db) << err;
        return db;
    }
    // The assertion ends only this helper; the calling test goes on after a failed statement.
    static void run(Database& db, const std::string& sql, std::vector<DbValue> params = {},
                    std::vector<DbRow>* rows = nullptr) {
        std::string err;
        ASSERT_EQ(db.run(sql, params, rows, &err), DbError::none) << sql << ": " << err;
    }
    // A failed query gives no rows, so callers check the size before they index.
    static std::vector<DbRow> rowsOf(Database& db, const std::string& sql) {
        std::vector<DbRow> rows;
        run(db, sql, {}, &rows);
        return rows;
    }
};

TEST_F(PostgresDatabaseTest, KeepsEveryKindOfValueAsItWasGiven) {
    const auto db = connect();
    ASSERT_TRUE(db);
    EXPECT_EQ(db->dialect(), DbDialect::postgresql);
    run(*db, "CREATE TABLE kept (n BIGINT, small INTEGER, t TEXT, b BYTEA)");
    Bytes image(256);
    // Runs from 255 down to 0, so each byte value occurs once, the zero byte included, which would
    // cut the value short if it were handled as a C string.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(255 - i);
    struct Case {
        const char* label;
        DbRow values;
    };
    // 1 << 40 does not fit in 32 bits, and -7 goes as a 64-bit value into an INTEGER column. If
    // the DROP TABLE text were pasted into the statement, the cases after it would find no table.
    // Empty bytes must come back as empty and not as NULL, and "\x", which opens PostgreSQL's hex
    // form of bytes, must stay plain text in a TEXT column.
    const Case kCases[] = {
        {"large and negative integers",
         {std::int64_t{1} << 40, std::int64_t{-7}, std::string("x"), Bytes{0}}},
        {"SQL in a text is text",
         {std::int64_t{0}, std::int64_t{0}, std::string("'); DROP TABLE kept; --"), Bytes{}}},
        {"UTF-8 text and every byte value",
         {std::int64_t{5}, std::int64_t{500018}, std::string("Zoë \\x"), image}},
        {"NULL in every column", {std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        run(*db, "DELETE FROM kept");
        std::vector<DbRow> rows;
        // RETURNING and the SELECT below read the row by two ways: from the insert itself and from
        // the table.
        run(*db, "INSERT INTO kept VALUES ($1, $2, $3, $4) RETURNING n, small, t, b", c.values, &rows);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(rows[0] == c.values);
        EXPECT_TRUE(rowsOf(*db, "SELECT n, small, t, b FROM kept") == std::vector<DbRow>{c.values});
    }
}

TEST_F(PostgresDatabaseTest, ReadsEachColumnTypeAsTheCodeAboveExpects) {
    const auto db = connect();
    ASSERT_TRUE(db);
    struct Case {
        const char* sql;
        DbValue expected;
    };
    // Whole numbers come back as 64-bit integers whatever their SQL type: the sum of bigints is
    // numeric in PostgreSQL, yet 1+2+3+4 must read as the integer 10, while 1.5 stays text.
    // Booleans become 1 and 0, and a timestamp is text in UTC whatever the server's own time zone.
    const Case kCases[] = {
        {"SELECT 7::smallint", std::int64_t{7}},
        {"SELECT 9000000000::bigint", std::int64_t{9000000000}},
        {"SELECT count(*) FROM generate_series(1, 3)", std::int64_t{3}},
        {"SELECT sum(x) FROM generate_series(1::bigint, 4::bigint) x", std::int64_t{10}},  // numeric
        {"SELECT 1.5::numeric", std::string("1.5")},
        {"SELECT true", std::int64_t{1}},
        {"SELECT false", std::int64_t{0}},
        {"SELECT '\\x00ff'::bytea", Bytes{0x00, 0xff}},
        {"SELECT ''::bytea", Bytes{}},
        {"SELECT NULL::text", std::monostate{}},
        {"SELECT '2027-01-02 10:00:00+00'::timestamptz", std::string("2027-01-02 10:00:00+00")},  // in UTC
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sql);
        const std::vector<DbRow> rows = rowsOf(*db, c.sql);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].size(), 1u);
        EXPECT_TRUE(rows[0][0] == c.expected);
    }
}

TEST_F(PostgresDatabaseTest, ATransactionIsSeenByOthersOnlyOnceCommitted) {
    const auto db = connect();
    // A transaction sees its own rows, so only a second connection can tell whether they are
    // committed.
    const auto other = connect();
    ASSERT_TRUE(db && other);
    run(*db, "CREATE TABLE issued (code BIGINT UNIQUE)");
    std::string err;

    ASSERT_EQ(db->begin(&err), DbError::none) << err;
    run(*db, "INSERT INTO issued VALUES ($1)", {std::int64_t{1}});
    // The reader does not wait for the open transaction; it simply does not see the row.
    EXPECT_TRUE(rowsOf(*other, "SELECT code FROM issued").empty());
    ASSERT_EQ(db->commit(&err), DbError::none) << err;
    EXPECT_EQ(rowsOf(*other, "SELECT code FROM issued").size(), 1u);

    ASSERT_EQ(db->begin(&err), DbError::none) << err;
    run(*db, "INSERT INTO issued VALUES ($1)", {std::int64_t{2}});
    db->rollback();
    // Still the one row with code 1: code 2 went with the rollback.
    EXPECT_EQ(rowsOf(*other, "SELECT code FROM issued").size(), 1u);

    // A commit after a failed statement rolled the whole transaction back, and says so.
    ASSERT_EQ(db->begin(&err), DbError::none) << err;
    // Code 3 is valid in itself; it is lost only because the next insert repeats code 1 and fails
    // the transaction.
    run(*db, "INSERT INTO issued VALUES ($1)", {std::int64_t{3}});
    EXPECT_EQ(db->run("INSERT INTO issued VALUES ($1)", std::vector<DbValue>{std::int64_t{1}}, nullptr, &err),
              DbError::uniqueViolation);
    // PostgreSQL answers COMMIT in a failed transaction with a rollback and no error, so commit
    // has to notice this itself. Reporting success here would let the caller believe that code 3
    // was stored.
    EXPECT_EQ(db->commit(&err), DbError::other);
    EXPECT_NE(err.find("rolled back"), std::string::npos) << err;
    EXPECT_EQ(rowsOf(*other, "SELECT code FROM issued").size(), 1u);
    // And the connection carries on.
    run(*db, "INSERT INTO issued VALUES ($1)", {std::int64_t{4}});
}

TEST_F(PostgresDatabaseTest, EachErrorStateComesToItsKind) {
    const auto db = connect();
    ASSERT_TRUE(db);
    struct Case {
        const char* state;
        DbError expected;
    };
    // 23505 and 23503 share their class but come to different kinds, so the class alone does not
    // decide. Raising 08006 or 57P01 by hand leaves the connection alive, and the rows after them
    // rely on db still running statements.
    static const Case kCases[] = {
        {"23505", DbError::uniqueViolation}, {"40001", DbError::retry},       {"40P01", DbError::retry},
        {"55P03", DbError::retry},           {"08006", DbError::unreachable}, {"57P01", DbError::unreachable},
        {"42501", DbError::denied},          {"22012", DbError::other},       {"23503", DbError::other},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.state);
        std::string err;
        // The server raises the state on demand, so no real deadlock or outage is needed.
        const std::string sql =
            std::string("DO $$ BEGIN RAISE EXCEPTION 'raised' USING ERRCODE = '") + c.state + "'; END $$";
        EXPECT_EQ(db->run(sql, {}, nullptr, &err), c.expected);
        // The bare text: no severity in front and no context lines behind.
        EXPECT_EQ(err, "raised");
    }
    std::string err;
    EXPECT_EQ(db->run("SELEC 1", {}, nullptr, &err), DbError::other);
    EXPECT_NE(err.find("syntax error"), std::string::npos) << err;
    // The length is given because a string built from the literal alone would stop at the zero
    // byte. libpq takes text parameters as C strings and would send just "a", so the value must be
    // refused and not shortened.
    EXPECT_EQ(db->run("SELECT $1::text", std::vector<DbValue>{std::string("a\0b", 3)}, nullptr, &err),
              DbError::other);
    EXPECT_NE(err.find("NUL"), std::string::npos) << err;
}

TEST_F(PostgresDatabaseTest, RealConflictsComeToTheirKinds) {
    const auto first = connect();
    const auto second = connect();
    ASSERT_TRUE(first && second);
    run(*first, "CREATE TABLE codes (id BIGINT PRIMARY KEY, code BIGINT UNIQUE)");
    run(*first, "INSERT INTO codes VALUES (1, 500000)");
    std::string err;

    // The ids differ, so the clash can only come from the code column.
    EXPECT_EQ(second->run("INSERT INTO codes VALUES (2, $1)", std::vector<DbValue>{std::int64_t{500000}},
                          nullptr, &err),
              DbError::uniqueViolation);
    // The column and the value stand in the server's detail, not in its main message, so the error
    // must carry both.
    EXPECT_NE(err.find("(code)=(500000)"), std::string::npos) << err;

    // A row another transaction holds, asked for without waiting.
    ASSERT_EQ(first->begin(&err), DbError::none);
    run(*first, "SELECT code FROM codes WHERE id = 1 FOR UPDATE");
    // Without NOWAIT this would wait for a lock that only this same thread can release, and the
    // test would hang.
    EXPECT_EQ(second->run("SELECT code FROM codes WHERE id = 1 FOR UPDATE NOWAIT", {}, nullptr, &err),
              DbError::retry);
    first->rollback();

    // A snapshot that another commit made stale.
    run(*first, "BEGIN ISOLATION LEVEL REPEATABLE READ");
    // In PostgreSQL the snapshot is taken by the first query and not by BEGIN. Without this read,
    // the update below would start from the state after the other connection's change and meet no
    // conflict.
    run(*first, "SELECT code FROM codes WHERE id = 1");
    run(*second, "UPDATE codes SET code = 500001 WHERE id = 1");
    EXPECT_EQ(first->run("UPDATE codes SET code = 500002 WHERE id = 1", {}, nullptr, &err), DbError::retry);
    first->rollback();
}

TEST_F(PostgresDatabaseTest, ARoleWithoutTheRightIsDenied) {
    const auto admin = connect();
    ASSERT_TRUE(admin);
    run(*admin, "CREATE TABLE orders (name TEXT)");
    // Roles belong to the whole server and not to one database, so one left by an earlier run
    // could still be there.
    run(*admin, "DROP ROLE IF EXISTS rv417k_no_rights");
    run(*admin, "CREATE ROLE rv417k_no_rights LOGIN");
    // LOGIN is enough to connect; what the role lacks is the right to insert into the admin's
    // table.
    const auto bench = connect("rv417k_no_rights");
    ASSERT_TRUE(bench);
    std::string err;
    EXPECT_EQ(bench->run("INSERT INTO orders VALUES ($1)", std::vector<DbValue>{std::string("ward 3")},
                         nullptr, &err),
              DbError::denied);
    EXPECT_NE(err.find("permission denied"), std::string::npos) << err;
}

TEST_F(PostgresDatabaseTest, ALostConnectionIsUnreachable) {
    const auto db = connect();
    const auto admin = connect();
    ASSERT_TRUE(db && admin);
    const std::vector<DbRow> pid = rowsOf(*db, "SELECT pg_backend_pid()");
    ASSERT_EQ(pid.size(), 1u);
    // The backend's number goes back in just as it was read, as a DbValue.
    run(*admin, "SELECT pg_terminate_backend($1::integer)", {pid[0][0]});
    std::string err;
    EXPECT_EQ(db->run("SELECT 1", {}, nullptr, &err), DbError::unreachable);
    EXPECT_FALSE(err.empty());
    // The loss is lasting: begin reports it too and does not quietly reconnect.
    EXPECT_EQ(db->begin(&err), DbError::unreachable);
    db->rollback();  // harmless on a lost connection
}

// The tool's defaults come before the string, which overrides them; a commit is durable even
// where the database's own default says otherwise.
TEST_F(PostgresDatabaseTest, TheConnectionStringOverridesTheToolsDefaultsButNotDurability) {
    std::string err;
    // Such a setting applies only to sessions opened after it, so it has to come before the
    // connections below.
    ASSERT_TRUE(server().execute("postgres",
                                 {"ALTER DATABASE " + database() + " SET synchronous_commit = off"}, &err))
        << err;
    struct Case {
        const char* label;
        std::string extra;
        const char* expected;
    };
    // Each extra is appended to the conninfo as it stands, hence the leading blank. The first two
    // rows meet the database's "off", and the last asks for "off" in the string as well; all three
    // must still end up with "on".
    const Case kCases[] = {
        {"the tool's name by default", "", "rv417k-image"},
        {"the string's own", " application_name=bench3", "bench3"},
        {"the string's own durability", " options='-c synchronous_commit=off'", "rv417k-image"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        DbError why = DbError::none;
        const auto db = openPostgresDatabase(conninfo() + c.extra, &why, &err);
        ASSERT_TRUE(db) << err;
        // Asks the server for what is in force in this very session, not for what the client sent.
        const std::vector<DbRow> rows =
            rowsOf(*db,
                   "SELECT application_name, current_setting('synchronous_commit') FROM pg_stat_activity "
                   "WHERE pid = pg_backend_pid()");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(rows[0] == (DbRow{std::string(c.expected), std::string("on")}));
    }
}

}  // namespace
