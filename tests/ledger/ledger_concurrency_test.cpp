// Many processes on one order at once, through the library as the benches use it: every cap
// code goes to one hand-out only and none is lost, and a process killed between its hand-out
// and its settlement leaves the hand-out in view until it is settled.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "ledger/ledger_world.h"
#include "ledger/run_identity.h"

namespace {

constexpr int kProcesses = 8;
constexpr int kHandOuts = 1000;

/// Ends a child, saying why on the error stream (the test's output shows it).
[[noreturn]] void childEnds(int status, const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "child %d: %s\n", static_cast<int>(getpid()), why.c_str());
    _exit(status);
}

/// One bench's share: its own connection, a hand-out and a settlement per pager. The exit
/// status says how it went (0: every one handed out and settled).
[[noreturn]] void takeShare(LedgerWorld& w, const OrderState& order, int process) {
    std::string err;
    auto books = Ledger::open(w.where(), &err);
    if (books == nullptr) childEnds(2, err);
    const LedgerBench bench = thisBench("LPT" + std::to_string(process), "run", "test");
    for (int i = process; i < kHandOuts; i += kProcesses) {
        HandOutRequest r = w.requestFor(static_cast<std::uint32_t>(2000000 + i), order);
        r.bench = bench;
        HandOut h;
        if (books->handOut(order.id, r, &h, &err) != LedgerResult::ok) childEnds(3, err);
        if (books->settle(h.id, Settlement::written, &err) != LedgerResult::ok) childEnds(4, err);
    }
    childEnds(0, "");
}

class LedgerConcurrency : public ::testing::TestWithParam<LedgerBackend> {
  protected:
    void SetUp() override {
        std::string skipped;
        if (!world_.start(GetParam(), &skipped)) GTEST_SKIP() << skipped;
    }
    LedgerWorld world_;
};

TEST_P(LedgerConcurrency, EightProcessesHandOutEveryCodeOnceAndLoseNone) {
    const OrderState order = world_.steppedOrder("rush", 500000);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) takeShare(world_, order, p);
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    std::vector<DbRow> rows;
    std::string err;
    ASSERT_EQ(world_.books().database().run("SELECT code FROM issued_codes ORDER BY code", {}, &rows, &err),
              DbError::none)
        << err;
    std::vector<std::int64_t> codes;
    for (const DbRow& r : rows) codes.push_back(std::get<std::int64_t>(r[0]));
    std::vector<std::int64_t> expected(kHandOuts);
    for (int i = 0; i < kHandOuts; ++i) expected[static_cast<std::size_t>(i)] = 500000 + i;
    EXPECT_EQ(codes, expected) << "each code once, none lost, none skipped";
    OrderState now;
    ASSERT_EQ(world_.books().orderState(order.id, &now, &err), LedgerResult::ok) << err;
    EXPECT_EQ(now.programmed, kHandOuts);
}

/// How a killed run's hand-out is settled afterwards.
struct Settling {
    const char* label;
    bool (*settle)(Ledger& books, std::int64_t id, std::int64_t orderId, const LedgerBench& bench);
};

const Settling kSettlings[] = {
    {"ledger release",
     [](Ledger& b, std::int64_t id, std::int64_t, const LedgerBench&) {
         std::string err;
         return b.release(id, false, &err) == LedgerResult::ok;
     }},
    {"a series that carries on on that bench",
     [](Ledger& b, std::int64_t, std::int64_t order, const LedgerBench& bench) {
         std::string err;
         return b.settleDeadRuns(order, bench, &err) == LedgerResult::ok;
     }},
};

TEST_P(LedgerConcurrency, AProcessKilledAfterItsHandOutLeavesItOpenUntilSettled) {
    for (const Settling& s : kSettlings) {
        const OrderState order = world_.steppedOrder(
            std::string("killed-") + s.label, 700000 + 1000 * static_cast<std::uint32_t>(&s - kSettlings));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string err;
            auto books = Ledger::open(world_.where(), &err);
            HandOutRequest r = world_.requestFor(3000001, order);
            r.bench = thisBench("LPT3", "run-killed", "test");
            HandOut h;
            if (books == nullptr || books->handOut(order.id, r, &h, &err) != LedgerResult::ok)
                childEnds(3, err);
            const auto written = write(pipeFds[1], &h.id, sizeof h.id);
            (void)written;
            pause();
            _exit(0);
        }
        close(pipeFds[1]);
        std::int64_t id = 0;
        ASSERT_EQ(read(pipeFds[0], &id, sizeof id), static_cast<ssize_t>(sizeof id)) << s.label;
        close(pipeFds[0]);
        std::vector<OpenHandOut> open;
        std::string err;
        ASSERT_EQ(world_.books().openHandOuts(&open, &err), LedgerResult::ok) << err;
        ASSERT_EQ(open.size(), 1u) << s.label;
        EXPECT_TRUE(open[0].runAlive) << s.label;
        const LedgerBench bench{open[0].host, open[0].port, open[0].runId, 0, "", ""};
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        // Before its parent has heard, the killed process is a zombie: no longer alive.
        ASSERT_EQ(world_.books().openHandOuts(&open, &err), LedgerResult::ok) << err;
        ASSERT_EQ(open.size(), 1u) << s.label;
        EXPECT_EQ(open[0].id, id);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status)) << s.label;
        ASSERT_EQ(world_.books().openHandOuts(&open, &err), LedgerResult::ok) << err;
        ASSERT_EQ(open.size(), 1u) << s.label;
        EXPECT_FALSE(open[0].runAlive) << s.label;
        EXPECT_EQ(open[0].codes, (std::vector<SlotCode>{{0, 0, order.slots[0].start}})) << s.label;
        ASSERT_TRUE(s.settle(world_.books(), id, order.id, bench)) << s.label;
        ASSERT_EQ(world_.books().openHandOuts(&open, &err), LedgerResult::ok) << err;
        EXPECT_TRUE(open.empty()) << s.label;
        // Settled as unknown, the code stays issued: the next pager has the next one.
        EXPECT_EQ(codeOf(world_.handOut(order, 3000002)), order.slots[0].start + 1) << s.label;
        world_.settle(world_.handOut(order, 3000002), Settlement::written);
    }
}

TEST_P(LedgerConcurrency, InitsAtOnceMakeTheSchemaOnce) {
    ScratchFolder folder(ScratchFolder::Place::aside);
    LedgerLocation where;
    std::string skipped;
    ASSERT_TRUE(GetParam().fresh(folder.path(), &where, &skipped)) << skipped;
    std::vector<pid_t> children;
    for (int p = 0; p < 4; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string err;
            childEnds(Ledger::init(where, &err, "test") == LedgerResult::ok ? 0 : 1, err);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    std::string err;
    const auto books = Ledger::open(where, &err);
    ASSERT_NE(books, nullptr) << err;
    std::vector<DbRow> rows;
    ASSERT_EQ(books->database().run("SELECT version FROM ledger_version", {}, &rows, &err), DbError::none)
        << err;
    EXPECT_EQ(rows.size(), 1u) << "one migration to version 1";
}

INSTANTIATE_TEST_SUITE_P(EveryBackend, LedgerConcurrency, ::testing::ValuesIn(ledgerBackends()),
                         [](const auto& info) { return backendName(info.param); });

}  // namespace
