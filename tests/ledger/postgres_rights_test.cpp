// The rights a depot's benches are given on a shared PostgreSQL ledger, as the README says to
// give them: the administrator grants them by default privileges, then makes the schema with
// `ledger init`; the benches' role may only read and add rows (SELECT and INSERT on the tables,
// USAGE on their sequences) and keeps the books with that alone.

#include <gtest/gtest.h>

#include <functional>

#include "ledger/ledger.h"
#include "ledger/ledger_world.h"
#include "support/postgres_server.h"

namespace {

// Adds a second login role to the base fixture's database, so that a test can act as the
// administrator through server() or as(PostgresServer::kAdmin) and as a bench through as(bench_).
// The role is made in SetUp and dropped in TearDown.
class PostgresRights : public PostgresTest {
  protected:
    void SetUp() override {
        PostgresTest::SetUp();
        // GTEST_SKIP and ASSERT leave just the function they stand in, so a skip or failure in the
        // base's SetUp still comes back here. Without this return the statements below would run
        // with no usable server; with it bench_ stays empty, which TearDown looks at.
        if (IsSkipped() || HasFatalFailure()) return;
        // PostgreSQL roles belong to the whole server and not to one database, so the name is
        // built from the database's name to keep it apart from other roles there.
        bench_ = database() + "_bench";
        std::string err;
        // The administrator's part of the README, word for word but for the names.
        ASSERT_TRUE(server().execute("postgres", {"CREATE ROLE " + bench_ + " LOGIN"}, &err)) << err;
        // Default privileges reach only objects made later, in this database, by the role that
        // runs these statements. They therefore go to database() rather than "postgres", and must
        // come before the administrator's init; tables made earlier would carry no grant.
        ASSERT_TRUE(server().execute(database(),
                                     {"ALTER DEFAULT PRIVILEGES GRANT SELECT, INSERT ON TABLES TO " + bench_,
                                      "ALTER DEFAULT PRIVILEGES GRANT USAGE ON SEQUENCES TO " + bench_},
                                     &err))
            << err;
    }
    void TearDown() override {
        // PostgreSQL refuses to drop a role that privileges still refer to, and the default
        // privileges of SetUp name this one. The base's clean-up therefore goes first and the drop
        // comes last.
        PostgresTest::TearDown();
        std::string err;
        // An empty name means that SetUp returned early and made no role. IF EXISTS covers a SetUp
        // that got as far as the name but failed to create the role.
        if (!bench_.empty()) {
            EXPECT_TRUE(server().execute("postgres", {"DROP ROLE IF EXISTS " + bench_}, &err)) << err;
        }
    }
    // Builds the location for one role; kind and database stay the same, so what two locations may
    // do differs by the role's rights alone.
    LedgerLocation as(const std::string& role) const {
        LedgerLocation where;
        where.kind = LedgerLocation::Kind::postgresql;
        where.target = conninfo(role);
        where.shown = "PostgreSQL " + where.target;
        return where;
    }

    std::string bench_;
};

// No administrator's init runs in this test, so both ways into the ledger have to fail and carry
// the server's own refusal out in err.
TEST_F(PostgresRights, TheBenchesRoleCannotMakeTheSchema) {
    std::string err;
    EXPECT_EQ(Ledger::open(as(bench_), &err, "test"), nullptr);
    EXPECT_NE(err.find("permission denied"), std::string::npos) << err;
    EXPECT_NE(Ledger::init(as(bench_), &err, "test"), LedgerResult::ok);
    EXPECT_NE(err.find("permission denied"), std::string::npos) << err;
}

// The administrator makes the schema, then every call on the books goes through a world whose
// connection is the bench role. A statement that needed more than SELECT, INSERT or USAGE would
// fail its step below.
TEST_F(PostgresRights, TheBenchesRoleKeepsTheBooksOnceTheAdministratorMadeThem) {
    std::string err;
    ASSERT_EQ(Ledger::init(as(PostgresServer::kAdmin), &err, "test"), LedgerResult::ok) << err;
    const LedgerLocation bench = as(bench_);
    // The function hands the world one fixed location instead of making a new one. It holds bench
    // by reference, so bench must outlive every use of the backend.
    const LedgerBackend benchRole{"bench role", [&](const std::string&, LedgerLocation* out, std::string*) {
                                      *out = bench;
                                      return true;
                                  }};
    LedgerWorld w;
    std::string skipped;
    ASSERT_TRUE(w.start(benchRole, &skipped));
    ASSERT_NE(w.books_, nullptr);
    // The administrator's init again, as a bench's: nothing to make, nothing refused.
    EXPECT_EQ(Ledger::init(bench, &err, "test"), LedgerResult::ok) << err;

    // Three hand-outs are opened because three steps below each close one in another way: written
    // is settled, killed is released, and otherKilled is left to settleDeadRuns. The two dead
    // benches have different ports, LPT2 and LPT1, so the sweep for LPT1 names only the last.
    const OrderState order = w.steppedOrder("ward 3", 500000);
    HandOut written = w.handOut(order, 1000001);
    HandOutRequest killedRun = w.requestFor(1000002, order);
    killedRun.bench = w.deadBench("LPT2");
    HandOut killed;
    ASSERT_EQ(w.books().handOut(order.id, killedRun, &killed, &err), LedgerResult::ok) << err;
    HandOutRequest otherKilledRun = w.requestFor(1000003, order);
    otherKilledRun.bench = w.deadBench("LPT1");
    HandOut otherKilled;
    ASSERT_EQ(w.books().handOut(order.id, otherKilledRun, &otherKilled, &err), LedgerResult::ok) << err;

    // The attempt belongs to the first hand-out and repeats its serial, 1000001, because
    // lastRecordOf is later asked for that serial and must give back these 256 bytes.
    LedgerAttempt attempt;
    attempt.command = "series";
    attempt.handOutId = written.id;
    attempt.orderId = order.id;
    attempt.serial = 1000001;
    attempt.image.assign(256, 0x5a);
    attempt.result = "written";
    attempt.bench = w.bench_;
    // A row as an old log would give it, with a serial and a bench that none of the three
    // hand-outs use, so it counts as a pager of its own.
    PastHandOut past{
        9, 1000009, {{0, 0, 500009}}, Settlement::written, "2026-05-01T09:14:03+00:00", w.deadBench("LPT3")};
    // The steps write their results into these variables by reference, so they are declared before
    // the table and stay alive until the checks after the loop.
    bool already = false;
    OrderState state;
    std::vector<OpenHandOut> open;
    PagerRecord record;
    std::vector<PagerRecord> report;
    std::vector<LedgerAttempt> attempts;
    // The call is stored and not made at once, so that it runs inside the loop under its own trace
    // and a failure names its step.
    struct Step {
        const char* label;
        std::function<LedgerResult()> call;
    };
    // The order of the rows matters: the attempt is recorded before the record and the attempts
    // are asked for, and the settling and the import come before the order's state is read into
    // the same variable that joining filled.
    const Step kSteps[] = {
        {"settle", [&] { return w.books().settle(written.id, Settlement::written, &err); }},
        {"record an attempt", [&] { return w.books().recordAttempt(attempt, &err); }},
        {"join the order again",
         [&] {
             OrderPlan plan{"ward 3", order.slots, order.step, order.size, order.imageSha256, "", 0};
             return w.openAgain()->joinOrder(plan, &state, &err);
         }},
        {"import a log's row", [&] { return w.books().recordPast(order.id, past, &already, &err); }},
        {"the order's state", [&] { return w.books().orderState(order.id, &state, &err); }},
        {"open hand-outs", [&] { return w.books().openHandOuts(&open, &err); }},
        {"release", [&] { return w.books().release(killed.id, false, &err); }},
        {"settle dead runs", [&] { return w.books().settleDeadRuns(order.id, w.deadBench("LPT1"), &err); }},
        {"the pager's record", [&] { return w.books().lastRecordOf(1000001, &record, &err); }},
        {"report", [&] { return w.books().report("ward 3", &report, &err); }},
        {"attempts", [&] { return w.books().attempts("ward 3", &attempts, &err); }},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.label);
        EXPECT_EQ(step.call(), LedgerResult::ok) << err;
    }
    // Two pagers count as programmed: serial 1000001, settled as written, and serial 1000009,
    // imported as written. The two hand-outs of dead benches add nothing.
    EXPECT_EQ(state.programmed, 2);
    EXPECT_EQ(record.image, attempt.image);
    EXPECT_EQ(attempts.size(), 1u);
}

}  // namespace
