// A PostgreSQL ledger as a depot has it: the rights a bench's role needs, as the README gives
// them (SELECT, INSERT and USAGE on the sequences, once the schema is made), and a server gone.

#include <gtest/gtest.h>

#include "ledger/ledger.h"
#include "ledger/run_identity.h"
#include "support/postgres_server.h"

namespace {

class PostgresLedger : public PostgresTest {};

// Takes an order through hand-out, settlement, attempt, release and report with a role that has
// neither UPDATE nor DELETE. A ledger step that changed or removed a row in place would be denied
// here, so settling and releasing must work by adding rows.
TEST_F(PostgresLedger, ABenchRoleThatMayOnlyReadAndAddRowsKeepsTheBooks) {
    std::string err;
    const LedgerLocation admin{LedgerLocation::Kind::postgresql, conninfo(), "PostgreSQL"};
    ASSERT_EQ(Ledger::init(admin, &err), LedgerResult::ok) << err;
    const std::string role = "bench_" + database();
    // ON ALL TABLES and ON ALL SEQUENCES cover only what exists at that moment, so the admin's
    // init has to come first. A table added to the schema later would need its own grant.
    ASSERT_TRUE(server().execute(
        database(),
        {"CREATE ROLE " + role + " LOGIN", "GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA public TO " + role,
         "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + role},
        &err))
        << err;
    const LedgerLocation bench{LedgerLocation::Kind::postgresql, conninfo(role), "PostgreSQL"};
    ASSERT_EQ(Ledger::init(bench, &err), LedgerResult::ok) << err << ": the schema is there, nothing to make";
    auto books = Ledger::open(bench, &err);
    ASSERT_NE(books, nullptr) << err;
    // The role may not change the schema itself.
    const std::vector<DbValue> none;
    // Proves that the role really is restricted; with wider rights the steps below would show
    // nothing.
    EXPECT_EQ(books->database().run("CREATE TABLE mine (a BIGINT)", none, nullptr, &err), DbError::denied)
        << err;

    OrderState order;
    ASSERT_EQ(
        books->joinOrder(OrderPlan{"ward-7", {StepSlot{0, 0, 500000}}, 1, 2, "sha", "", 0}, &order, &err),
        LedgerResult::ok)
        << err;
    HandOutRequest request;
    request.bench = thisBench("LPT1", "run", "test");
    // Sequence 1, for instance, gives code 500001, so each sequence has a code of its own.
    request.codesOf = [](std::int64_t s) {
        return std::vector<SlotCode>{{0, 0, 500000 + static_cast<std::uint32_t>(s)}};
    };
    HandOut written, released;
    request.serial = 1000001;
    ASSERT_EQ(books->handOut(order.id, request, &written, &err), LedgerResult::ok) << err;
    ASSERT_EQ(books->settle(written.id, Settlement::written, &err), LedgerResult::ok) << err;
    LedgerAttempt attempt;
    attempt.command = "series";
    attempt.handOutId = written.id;
    attempt.serial = 1000001;
    attempt.image = std::vector<std::uint8_t>(256, 1);
    attempt.result = "written";
    ASSERT_EQ(books->recordAttempt(attempt, &err), LedgerResult::ok) << err;
    // The request is used again with another serial and another bench process; this second
    // hand-out is released, not settled as written.
    request.serial = 1000002;
    request.bench.pid = 4194305 + 17;  // a run that is gone
    ASSERT_EQ(books->handOut(order.id, request, &released, &err), LedgerResult::ok) << err;
    ASSERT_EQ(books->release(released.id, true, &err), LedgerResult::ok) << err;
    PagerRecord record;
    // From here on the books are only read, under the same role.
    EXPECT_EQ(books->lastRecordOf(1000001, &record, &err), LedgerResult::ok) << err;
    std::vector<PagerRecord> report;
    EXPECT_EQ(books->report("ward-7", &report, &err), LedgerResult::ok) << err;
    // One entry for the written hand-out and one for the released one; the recorded attempt adds
    // none.
    EXPECT_EQ(report.size(), 2u);
}

// The order is joined while the server is there, so the failures below come from the lost
// connection and not from a missing order.
TEST_F(PostgresLedger, AServerThatGoesAwayMidSeriesIsUnreachable) {
    std::string err;
    const LedgerLocation where{LedgerLocation::Kind::postgresql, conninfo(), "PostgreSQL"};
    auto books = Ledger::open(where, &err);
    ASSERT_NE(books, nullptr) << err;
    OrderState order;
    ASSERT_EQ(
        books->joinOrder(OrderPlan{"ward-7", {StepSlot{0, 0, 500000}}, 1, 2, "sha", "", 0}, &order, &err),
        LedgerResult::ok)
        << err;
    // The server ends the ledger's connection, as a restart or a lost network would.
    ASSERT_TRUE(server().execute(database(),
                                 {"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                                  "current_database() AND pid <> pg_backend_pid()"},
                                 &err))
        << err;
    HandOutRequest request;
    request.serial = 1000001;
    request.bench = thisBench("LPT1", "run", "test");
    request.codesOf = [](std::int64_t) { return std::vector<SlotCode>{{0, 0, 500000}}; };
    HandOut h;
    // Unreachable must stay distinct from refused: the books did not turn the request down, they
    // could not be asked.
    EXPECT_EQ(books->handOut(order.id, request, &h, &err), LedgerResult::unreachable) << err;
    // This attempt names no hand-out, so it does not depend on the one that failed above. It must
    // report the loss as well: an ok here would claim a record that was never stored.
    LedgerAttempt attempt;
    attempt.command = "write";
    attempt.result = "written";
    EXPECT_EQ(books->recordAttempt(attempt, &err), LedgerResult::unreachable) << err;
}

}  // namespace
