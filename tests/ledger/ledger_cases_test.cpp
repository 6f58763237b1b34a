// The rules of the books, one table of cases, each run against every backend on a fresh ledger:
// what a hand-out gives, what it refuses, what gives a cap code back, and what the books say
// of each pager afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "ledger/ledger_backends.h"
#include "ledger/ledger_world.h"

namespace {

struct LedgerCase {
    const char* name;
    void (*run)(LedgerWorld& w);
};

void PrintTo(const LedgerCase& c, std::ostream* os) {
    *os << c.name;
}

void steppedCodesFollowTheOrder(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000, 8);
    std::vector<std::uint32_t> codes;
    for (std::uint32_t serial = 1000001; serial <= 1000003; ++serial) {
        const HandOut h = w.handOut(order, serial);
        EXPECT_FALSE(h.retry);
        codes.push_back(codeOf(h));
        w.settle(h, Settlement::written);
    }
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{500000, 500008, 500016}));
    OrderState now;
    std::string err;
    ASSERT_EQ(w.books().orderState(order.id, &now, &err), LedgerResult::ok) << err;
    EXPECT_EQ(now.programmed, 3);
    EXPECT_EQ(now.issued, 3);
    EXPECT_EQ(now.size, 40);
}

void aFailedOrOpenHandOutComesBackToItsPager(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000);
    for (const std::optional<Settlement> how :
         {std::optional<Settlement>{}, std::optional{Settlement::failed}, std::optional{Settlement::differs},
          std::optional{Settlement::unknown}}) {
        const std::uint32_t serial = 1000100 + static_cast<std::uint32_t>(how ? static_cast<int>(*how) : 9);
        const HandOut first = w.handOut(order, serial);
        if (how) w.settle(first, *how);
        const HandOut again = w.handOut(order, serial);
        EXPECT_TRUE(again.retry);
        EXPECT_EQ(again.id, first.id);
        EXPECT_EQ(again.codes, first.codes);
    }
}

void aProgrammedPagerIsRefusedUnlessAgain(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000);
    const HandOut first = w.handOut(order, 1000005);
    w.settle(first, Settlement::written);
    HandOutRequest request = w.requestFor(1000005, order);
    const std::string why = w.refusedHandOut(order, request);
    EXPECT_NE(why.find("1000005"), std::string::npos) << why;
    EXPECT_NE(why.find("--again"), std::string::npos) << why;
    request.again = true;
    HandOut second;
    std::string err;
    ASSERT_EQ(w.books().handOut(order.id, request, &second, &err), LedgerResult::ok) << err;
    EXPECT_TRUE(second.again);
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(codeOf(second), 500001u);
}

void aGivenBackPositionIsTakenAgainFirst(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000);
    const HandOut a = w.handOut(order, 1000001);
    const HandOut b = w.handOut(order, 1000002);
    w.settle(a, Settlement::givenBack);
    const HandOut c = w.handOut(order, 1000003);
    EXPECT_EQ(codeOf(c), codeOf(a));
    EXPECT_EQ(c.sequence, a.sequence);
    // Taken once only: the next pager goes on after b.
    EXPECT_EQ(codeOf(w.handOut(order, 1000004)), codeOf(b) + 1);
    // A given-back hand-out is settled for good.
    std::string err;
    EXPECT_EQ(w.books().settle(a.id, Settlement::written, &err), LedgerResult::refused);
}

void aGiveBackAfterAWriteBeganKeepsTheCode(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000);
    const HandOut a = w.handOut(order, 1000001);
    w.settle(a, Settlement::failed);
    // The retry ends before its data phase: the pager may still hold the code of the first try.
    const HandOut retry = w.handOut(order, 1000001);
    ASSERT_TRUE(retry.retry);
    w.settle(retry, Settlement::givenBack);
    EXPECT_NE(codeOf(w.handOut(order, 1000002)), codeOf(a));
    EXPECT_TRUE(w.handOut(order, 1000001).retry);
}

void aCodeOfAnotherOrderIsRefusedNamingItsHolder(LedgerWorld& w) {
    const OrderState first = w.steppedOrder("ward-7", 500000);
    w.settle(w.handOut(first, 1000001), Settlement::written);
    const OrderState second = w.steppedOrder("ward-8", 500000);
    HandOutRequest request = w.requestFor(1000002, second);
    const std::string why = w.refusedHandOut(second, request);
    for (const char* named : {"0500000", "1000001", "ward-7", "--force"}) {
        EXPECT_NE(why.find(named), std::string::npos) << named << " in: " << why;
    }
    request.force = true;
    HandOut forced;
    std::string err;
    ASSERT_EQ(w.books().handOut(second.id, request, &forced, &err), LedgerResult::ok) << err;
    EXPECT_TRUE(forced.forced);
    EXPECT_EQ(codeOf(forced), 500000u);
    w.settle(forced, Settlement::written);
    std::vector<PagerRecord> report;
    ASSERT_EQ(w.books().report("ward-8", &report, &err), LedgerResult::ok) << err;
    ASSERT_EQ(report.size(), 1u);
    EXPECT_TRUE(report[0].forced);
    EXPECT_TRUE(report[0].sharesCapCode);
}

void aPagerOfAnotherOrderIsNamed(LedgerWorld& w) {
    const OrderState first = w.steppedOrder("ward-7", 500000);
    w.settle(w.handOut(first, 1000009), Settlement::written);
    const HandOut h = w.handOut(w.steppedOrder("ward-8", 600000), 1000009);
    EXPECT_EQ(h.lastOrder, "ward-7");
    EXPECT_FALSE(h.lastTime.empty());
    EXPECT_EQ(w.handOut(first, 1000010).lastOrder, "");
}

void aLaterSeriesJoinsOnlyTheSamePlan(LedgerWorld& w) {
    const OrderState made = w.steppedOrder("ward-7", 500000, 1);
    EXPECT_TRUE(made.created);
    const OrderState joined = w.steppedOrder("ward-7", 500000, 1);
    EXPECT_FALSE(joined.created);
    EXPECT_EQ(joined.id, made.id);
    const struct {
        const char* label;
        void (*change)(OrderPlan&);
        const char* held;
    } kChanges[] = {
        {"another start", [](OrderPlan& p) { p.slots[0].start = 700000; }, "0500000"},
        {"another step", [](OrderPlan& p) { p.step = 2; }, "--step 1"},
        {"another slot", [](OrderPlan& p) { p.slots[0].slot = 1; }, "1:A1"},
        {"another image", [](OrderPlan& p) { p.imageSha256 = "other"; }, "image-of-ward-7"},
        {"a row list", [](OrderPlan& p) { p.listSha256 = "rows"; }, "no row list"},
    };
    for (const auto& c : kChanges) {
        OrderPlan plan{"ward-7", {StepSlot{0, 0, 500000}}, 1, 40, "image-of-ward-7", "", 0};
        c.change(plan);
        OrderState state;
        std::string err;
        EXPECT_EQ(w.books().joinOrder(plan, &state, &err), LedgerResult::refused) << c.label;
        EXPECT_NE(err.find(c.held), std::string::npos) << c.label << ": " << err;
    }
}

void anOrderOfItsOwnIsNamedByTheBooks(LedgerWorld& w) {
    const OrderState a = w.steppedOrder("", 500000);
    const OrderState b = w.steppedOrder("", 600000);
    EXPECT_TRUE(a.created && b.created);
    EXPECT_FALSE(a.name.empty());
    EXPECT_NE(a.name, b.name);
}

void aListHandsOutRowsThatFitThePager(LedgerWorld& w) {
    OrderPlan plan{"list", {StepSlot{0, 0, 0}}, 1, 3, "image", "rows-sha", 3};
    OrderState order;
    std::string err;
    ASSERT_EQ(w.books().joinOrder(plan, &order, &err), LedgerResult::ok) << err;
    const auto request = [&](std::uint32_t serial) {
        HandOutRequest r = w.requestFor(serial, order);
        r.codesOf = [](std::int64_t row) {
            return std::vector<SlotCode>{{0, 0, 900000 + static_cast<std::uint32_t>(row)}};
        };
        // Row 0 is bound to pager 1000007.
        r.fits = [serial](std::int64_t row) { return row != 0 || serial == 1000007; };
        r.limit = 3;
        return r;
    };
    std::vector<std::int64_t> rows;
    for (const std::uint32_t serial : {1000001u, 1000002u, 1000007u}) {
        HandOut h;
        ASSERT_EQ(w.books().handOut(order.id, request(serial), &h, &err), LedgerResult::ok) << err;
        rows.push_back(h.sequence);
    }
    EXPECT_EQ(rows, (std::vector<std::int64_t>{1, 2, 0}));
    EXPECT_NE(w.refusedHandOut(order, request(1000008)).find("handed out"), std::string::npos);
}

void theDatabaseRefusesADuplicateCodeOfPlainSql(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000);
    const HandOut h = w.handOut(order, 1000001);
    Database& db = w.books().database();
    std::string err;
    const std::vector<DbValue> code{h.id, std::int64_t{500000}};
    EXPECT_EQ(db.run("INSERT INTO issued_codes (hand_out_id, map, slot, code) VALUES ($1, 1, 2, $2)", code,
                     nullptr, &err),
              DbError::uniqueViolation)
        << err;
    const std::vector<DbValue> position{order.id, h.sequence};
    EXPECT_EQ(db.run("INSERT INTO hand_outs (order_id, sequence, serial, time, host, port, run_id, pid, "
                     "pid_start, tool_version) VALUES ($1, $2, 7, 't', 'h', 'LPT1', 'r', 1, '1', 'v')",
                     position, nullptr, &err),
              DbError::uniqueViolation)
        << err;
    // A forced code stands apart from the index, as --force records it.
    EXPECT_EQ(
        db.run("INSERT INTO issued_codes (hand_out_id, map, slot, code, forced) VALUES ($1, 0, 0, $2, 1)",
               code, nullptr, &err),
        DbError::none)
        << err;
}

void releaseSettlesARunThatEndedWithoutAWord(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000);
    HandOutRequest killed = w.requestFor(1000001, order);
    killed.bench = w.deadBench("LPT2");
    HandOut h;
    std::string err;
    ASSERT_EQ(w.books().handOut(order.id, killed, &h, &err), LedgerResult::ok) << err;
    const HandOut alive = w.handOut(order, 1000002);
    std::vector<OpenHandOut> open;
    ASSERT_EQ(w.books().openHandOuts(&open, &err), LedgerResult::ok) << err;
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].id, h.id);
    EXPECT_FALSE(open[0].runAlive);
    EXPECT_EQ(open[0].codes, h.codes);
    EXPECT_TRUE(open[1].runAlive);
    EXPECT_EQ(w.books().release(alive.id, false, &err), LedgerResult::refused) << "its run is still going";
    // Kept as issued: the pager may hold the code; no longer open.
    ASSERT_EQ(w.books().release(h.id, false, &err), LedgerResult::ok) << err;
    ASSERT_EQ(w.books().openHandOuts(&open, &err), LedgerResult::ok) << err;
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].id, alive.id);
    EXPECT_EQ(w.books().release(h.id, false, &err), LedgerResult::refused);
    // Seen on the pager not to hold it: given back, and the next pager takes it.
    ASSERT_EQ(w.books().release(h.id, true, &err), LedgerResult::ok) << err;
    EXPECT_EQ(codeOf(w.handOut(order, 1000003)), codeOf(h));
    w.settle(alive, Settlement::written);
    EXPECT_EQ(w.books().release(alive.id, true, &err), LedgerResult::refused)
        << "a written pager holds its code";
    EXPECT_EQ(w.books().release(999999, false, &err), LedgerResult::refused);
}

void deadRunsOfThisBenchAreSettledAsUnknown(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000);
    std::string err;
    std::vector<std::int64_t> ids;
    for (const char* port : {"LPT1", "LPT2"}) {
        HandOutRequest r = w.requestFor(1000001 + static_cast<std::uint32_t>(ids.size()), order);
        r.bench = w.deadBench(port);
        HandOut h;
        ASSERT_EQ(w.books().handOut(order.id, r, &h, &err), LedgerResult::ok) << err;
        ids.push_back(h.id);
    }
    const HandOut mine = w.handOut(order, 1000009);
    ASSERT_EQ(w.books().settleDeadRuns(order.id, w.deadBench("LPT1"), &err), LedgerResult::ok) << err;
    std::vector<OpenHandOut> open;
    ASSERT_EQ(w.books().openHandOuts(&open, &err), LedgerResult::ok) << err;
    std::vector<std::int64_t> still;
    for (const OpenHandOut& o : open) still.push_back(o.id);
    // LPT2's run is another bench's to settle; this run's own hand-out is alive.
    EXPECT_EQ(still, (std::vector<std::int64_t>{ids[1], mine.id}));
    // Settled as unknown, it stays issued: the next pager gets a new code.
    EXPECT_EQ(codeOf(w.handOut(order, 1000010)), 500003u);
}

std::vector<std::uint8_t> imageOf(std::uint8_t fill) {
    return std::vector<std::uint8_t>(256, fill);
}

LedgerAttempt attemptFor(LedgerWorld& w, const HandOut& h, const OrderState& order, std::uint32_t serial,
                         const char* result, std::uint8_t fill) {
    LedgerAttempt a;
    a.command = "series";
    a.handOutId = h.id;
    a.orderId = order.id;
    a.serial = serial;
    a.image = imageOf(fill);
    a.imageFile = "base.bin";
    a.result = result;
    a.bench = w.requestFor(serial, order).bench;
    return a;
}

void theBooksSayWhatEachPagerGot(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000);
    std::string err;
    const HandOut h = w.handOut(order, 1000005);
    ASSERT_EQ(w.books().recordAttempt(attemptFor(w, h, order, 1000005, "failed", 0x11), &err),
              LedgerResult::ok)
        << err;
    w.settle(h, Settlement::failed);
    std::vector<PagerRecord> report;
    ASSERT_EQ(w.books().report("ward-7", &report, &err), LedgerResult::ok) << err;
    ASSERT_EQ(report.size(), 1u);
    EXPECT_TRUE(report[0].failedAfterWriteBegan);
    PagerRecord record;
    EXPECT_EQ(w.books().lastRecordOf(1000005, &record, &err), LedgerResult::refused) << "nothing written yet";
    const HandOut retry = w.handOut(order, 1000005);
    ASSERT_EQ(w.books().recordAttempt(attemptFor(w, retry, order, 1000005, "written", 0x22), &err),
              LedgerResult::ok)
        << err;
    w.settle(retry, Settlement::written);
    ASSERT_EQ(w.books().lastRecordOf(1000005, &record, &err), LedgerResult::ok) << err;
    EXPECT_EQ(record.image, imageOf(0x22));
    EXPECT_EQ(record.order, "ward-7");
    EXPECT_EQ(record.codes, h.codes);
    EXPECT_EQ(record.result, "written");
    EXPECT_FALSE(record.failedAfterWriteBegan || record.programmedTwice || record.sharesCapCode ||
                 record.forced);
    std::vector<LedgerAttempt> attempts;
    ASSERT_EQ(w.books().attempts("ward-7", &attempts, &err), LedgerResult::ok) << err;
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(attempts[1].result, "written");
    EXPECT_EQ(attempts[1].image, imageOf(0x22));
    EXPECT_EQ(attempts[1].codes, h.codes);
    EXPECT_FALSE(attempts[1].time.empty());
}

void aPagerProgrammedTwiceIsMarked(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000);
    w.settle(w.handOut(order, 1000005), Settlement::written);
    HandOutRequest again = w.requestFor(1000005, order);
    again.again = true;
    HandOut h;
    std::string err;
    ASSERT_EQ(w.books().handOut(order.id, again, &h, &err), LedgerResult::ok) << err;
    w.settle(h, Settlement::written);
    w.settle(w.handOut(order, 1000006), Settlement::written);
    std::vector<PagerRecord> report;
    ASSERT_EQ(w.books().report("", &report, &err), LedgerResult::ok) << err;
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0].serial, 1000005u);
    EXPECT_TRUE(report[0].programmedTwice);
    EXPECT_FALSE(report[1].programmedTwice);
    EXPECT_EQ(w.books().report("no-such-order", &report, &err), LedgerResult::refused);
}

void aNewerSchemaIsRefused(LedgerWorld& w) {
    std::string err;
    EXPECT_EQ(Ledger::init(w.where(), &err, "test"), LedgerResult::ok) << err << ": a schema up to date";
    const std::vector<DbValue> newer{std::int64_t{99}};
    ASSERT_EQ(w.books().database().run(
                  "INSERT INTO ledger_version (version, time, tool_version) VALUES ($1, 't', 'v')", newer,
                  nullptr, &err),
              DbError::none)
        << err;
    EXPECT_EQ(Ledger::open(w.where(), &err), nullptr);
    EXPECT_NE(err.find("made by a newer rv417k-image"), std::string::npos) << err;
    EXPECT_EQ(Ledger::init(w.where(), &err), LedgerResult::refused);
}

void aPastHandOutIsRecordedOnce(LedgerWorld& w) {
    const OrderState order = w.steppedOrder("ward-7", 500000);
    const PastHandOut past{
        3, 1000003, {{0, 0, 500003}}, Settlement::written, "2026-05-01T09:14:03+00:00", w.deadBench("LPT1")};
    bool already = true;
    std::string err;
    ASSERT_EQ(w.books().recordPast(order.id, past, &already, &err), LedgerResult::ok) << err;
    EXPECT_FALSE(already);
    ASSERT_EQ(w.books().recordPast(order.id, past, &already, &err), LedgerResult::ok) << err;
    EXPECT_TRUE(already);
    PastHandOut other = past;
    other.serial = 1000004;
    EXPECT_EQ(w.books().recordPast(order.id, other, &already, &err), LedgerResult::refused);
    EXPECT_NE(err.find("1000003"), std::string::npos) << err;
    other.codes = {{0, 0, 500009}};
    EXPECT_EQ(w.books().recordPast(order.id, other, &already, &err), LedgerResult::refused)
        << "position 3 is held";
    // The order carries on after it, and knows the pager as programmed.
    EXPECT_EQ(codeOf(w.handOut(order, 1000005)), 500004u);
    EXPECT_NE(w.refusedHandOut(order, w.requestFor(1000003, order)).find("2026-05-01T09:14:03"),
              std::string::npos);
}

void valuesAreStoredAsGivenNeverSpliced(LedgerWorld& w) {
    const std::string name = "ward'7\"; DROP TABLE orders; -- $1 ?";
    const OrderState order = w.steppedOrder(name, 500000);
    EXPECT_EQ(order.name, name);
    LedgerAttempt a;
    a.command = "write";
    a.result = "written";
    a.reason = "it's $2; DELETE FROM attempts";
    a.image = std::vector<std::uint8_t>{0, '\'', ';', 0xFF};
    a.serial = 1000001;
    std::string err;
    ASSERT_EQ(w.books().recordAttempt(a, &err), LedgerResult::ok) << err;
    std::vector<LedgerAttempt> attempts;
    ASSERT_EQ(w.books().attempts("", &attempts, &err), LedgerResult::ok) << err;
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0].reason, a.reason);
    EXPECT_EQ(attempts[0].image, a.image);
    OrderState again;
    ASSERT_EQ(w.books().orderState(order.id, &again, &err), LedgerResult::ok) << err;
    EXPECT_EQ(again.name, name);
}

const LedgerCase kCases[] = {
    {"SteppedCodesFollowTheOrder", steppedCodesFollowTheOrder},
    {"AFailedOrOpenHandOutComesBackToItsPager", aFailedOrOpenHandOutComesBackToItsPager},
    {"AProgrammedPagerIsRefusedUnlessAgain", aProgrammedPagerIsRefusedUnlessAgain},
    {"AGivenBackPositionIsTakenAgainFirst", aGivenBackPositionIsTakenAgainFirst},
    {"AGiveBackAfterAWriteBeganKeepsTheCode", aGiveBackAfterAWriteBeganKeepsTheCode},
    {"ACodeOfAnotherOrderIsRefusedNamingItsHolder", aCodeOfAnotherOrderIsRefusedNamingItsHolder},
    {"APagerOfAnotherOrderIsNamed", aPagerOfAnotherOrderIsNamed},
    {"ALaterSeriesJoinsOnlyTheSamePlan", aLaterSeriesJoinsOnlyTheSamePlan},
    {"AnOrderOfItsOwnIsNamedByTheBooks", anOrderOfItsOwnIsNamedByTheBooks},
    {"AListHandsOutRowsThatFitThePager", aListHandsOutRowsThatFitThePager},
    {"TheDatabaseRefusesADuplicateCodeOfPlainSql", theDatabaseRefusesADuplicateCodeOfPlainSql},
    {"ReleaseSettlesARunThatEndedWithoutAWord", releaseSettlesARunThatEndedWithoutAWord},
    {"DeadRunsOfThisBenchAreSettledAsUnknown", deadRunsOfThisBenchAreSettledAsUnknown},
    {"TheBooksSayWhatEachPagerGot", theBooksSayWhatEachPagerGot},
    {"APagerProgrammedTwiceIsMarked", aPagerProgrammedTwiceIsMarked},
    {"ANewerSchemaIsRefused", aNewerSchemaIsRefused},
    {"APastHandOutIsRecordedOnce", aPastHandOutIsRecordedOnce},
    {"ValuesAreStoredAsGivenNeverSpliced", valuesAreStoredAsGivenNeverSpliced},
};

class LedgerCases : public ::testing::TestWithParam<std::tuple<LedgerBackend, LedgerCase>> {};

TEST_P(LedgerCases, Hold) {
    LedgerWorld world;
    std::string skipped;
    if (!world.start(std::get<0>(GetParam()), &skipped)) GTEST_SKIP() << skipped;
    std::get<1>(GetParam()).run(world);
}

INSTANTIATE_TEST_SUITE_P(EveryBackend, LedgerCases,
                         ::testing::Combine(::testing::ValuesIn(ledgerBackends()),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
