// The real binary keeping its books in one ledger, in real time on simulated pagers at /S3:
// three benches on one order, and a series killed with SIGKILL at every stage of a pager and
// then carried on. No cap code may end on two pagers, and none may be lost without a record.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "ledger/ledger.h"
#include "ledger/ledger_backends.h"
#include "ledger/ledger_world.h"

namespace {

constexpr const char* kPrompt = "Enter to write, q to end: ";
constexpr const char* kDevice = "/dev/rv417k-standin0";

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

/// Waits until the series has asked for its n-th pager, or has said its summary; false when it
/// did neither within `seconds`.
bool awaitPromptOrEnd(ToolProcess& p, std::size_t n, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
        const std::string err = p.err();
        if (countOf(err, kPrompt) >= n || err.find(" programmed; the next cap code") != std::string::npos)
            return true;
        ::usleep(10'000);
    }
    return false;
}

std::uint32_t capCodeOf(const CodeplugImage& pager) {
    return readCapCode(pager, 0, 0).address;
}

/// The books of the test's own ledger, as the tool chose them.
std::unique_ptr<Ledger> openTheBooks() {
    LedgerLocation where;
    std::string err;
    if (!chooseLedger(
            std::nullopt, false, [](const char* name) { return std::getenv(name); }, &where, &err))
        return nullptr;
    return Ledger::open(where, &err);
}

/// On each ledger: the SQLite file of the benches' own XDG_DATA_HOME (one PC), and a PostgreSQL
/// database that RV417K_LEDGER names (several PCs).
class SeriesBooksOnEveryLedger : public testing::TestWithParam<LedgerBackend> {};

TEST_P(SeriesBooksOnEveryLedger, ThreeBenchesOnOneOrderGiveTwelvePagersTwelveCapCodes) {
    ToolFolder dir;
    ScopedVariable data("XDG_DATA_HOME", dir.path("data"));
    ScopedVariable home("HOME", dir.path("home"));
    LedgerLocation where;
    std::string skipped;
    if (!GetParam().fresh(dir.path("books"), &where, &skipped)) {
        GTEST_SKIP() << skipped;
    }
    std::unique_ptr<ScopedVariable> named;
    if (where.kind == LedgerLocation::Kind::postgresql) {
        named = std::make_unique<ScopedVariable>("RV417K_LEDGER", where.target);
    }
    dir.writeImage("dealer.eeprom", dealerImage(500'000));
    std::vector<std::unique_ptr<ToolProcess>> benches;
    std::vector<std::string> env;
    for (int lpt = 1; lpt <= 3; ++lpt) {
        const std::string pager = "bench" + std::to_string(lpt) + ".eeprom";
        env.push_back("RV417K_LPT" + std::to_string(lpt) + "=sim:" + dir.path(pager));
    }
    for (int lpt = 1; lpt <= 3; ++lpt) {
        benches.push_back(std::make_unique<ToolProcess>(
            std::vector<std::string>{"series", dir.path("dealer.eeprom"), "--slot", "1:A1", "--order",
                                     "ward 7", "--count", "12", "--retries", "3", "/P" + std::to_string(lpt),
                                     "/S3"},
            env));
        // The first bench makes the order; the others join it.
        ASSERT_TRUE(awaitPromptOrEnd(*benches.back(), 1, 20)) << benches.back()->err();
    }
    std::map<std::uint32_t, std::uint32_t>
        capCodeOfPager;  // serial number -> cap code, of the pagers brought
    std::uint32_t serial = 300;
    const auto takeOff = [&](int bench) {
        const std::string name = "bench" + std::to_string(bench + 1) + ".eeprom";
        if (!dir.exists(name)) return;
        const CodeplugImage pager = dir.readImage(name);
        if (readSerialNumber(pager) > 300 && readSerialNumber(pager) <= serial)
            capCodeOfPager[readSerialNumber(pager)] = capCodeOf(pager);
    };
    for (std::size_t round = 1; round <= 4; ++round) {
        for (int b = 0; b < 3; ++b) {
            takeOff(b);
            dir.writeImage("bench" + std::to_string(b + 1) + ".eeprom", factoryPager(++serial));
            benches[static_cast<std::size_t>(b)]->input("\n");
        }
        for (auto& bench : benches) ASSERT_TRUE(awaitPromptOrEnd(*bench, round + 1, 60)) << bench->err();
    }
    for (int b = 0; b < 3; ++b) {
        benches[static_cast<std::size_t>(b)]->input("q\n");
        const ToolRun r = benches[static_cast<std::size_t>(b)]->wait();
        EXPECT_EQ(r.code, kExitOk) << r.err;
        EXPECT_NE(r.err.find("12 of 12 pagers programmed"), std::string::npos) << r.err;
        takeOff(b);
    }
    std::string seen;
    for (const auto& [pager, code] : capCodeOfPager)
        seen += " " + std::to_string(pager) + ":" + std::to_string(code);
    ASSERT_EQ(capCodeOfPager.size(), 12u) << seen;
    std::set<std::uint32_t> codes;
    for (const auto& [pager, code] : capCodeOfPager) codes.insert(code);
    std::set<std::uint32_t> expected;
    for (std::uint32_t c = 500'000; c < 500'012; ++c) expected.insert(c);
    EXPECT_EQ(codes, expected) << "12 pagers, 12 cap codes, none skipped";
}

// Named RealTime... in whole, so that ctest runs each alone.
INSTANTIATE_TEST_SUITE_P(RealTimeLedgers, SeriesBooksOnEveryLedger, testing::ValuesIn(ledgerBackends()),
                         [](const testing::TestParamInfo<LedgerBackend>& info) {
                             return backendName(info.param);
                         });

/// The environment that puts the stand-in's ppdev device with its pager on LPT1.
std::vector<std::string> standinOnLpt1(const ToolFolder& dir, const std::string& kill) {
    const std::string asan = RV417K_ASAN_RUNTIME;
    std::vector<std::string> env{"LD_PRELOAD=" + (asan.empty() ? "" : asan + ":") + RV417K_STANDIN_LIBRARY,
                                 std::string("RV417K_STANDIN_DEVICE=") + kDevice,
                                 "RV417K_STANDIN_EEPROM=" + dir.path("pager.eeprom"),
                                 std::string("RV417K_LPT1=") + kDevice};
    if (!kill.empty()) env.push_back("RV417K_STANDIN_KILL=" + kill);
    return env;
}

// The first pager of a series is cut off at every stage (or keeps nothing of its write, noretain);
// another series then carries on, with a new pager and then the first one again.
TEST(RealTimeSeriesBooks, ASeriesKilledAtAnyStageOfAPagerAndCarriedOnGivesNoCapCodeTwice) {
    struct Case {
        const char* stage;
        const char* kill;   ///< where the stand-in kills the series; empty: at the prompt, from outside
        const char* fault;  ///< of the first pager; with one, the series is not killed but ended by q
        /// The cap code the next new pager gets, and the first pager when it comes back.
        std::uint32_t nextPager, firstPager;
    };
    static const Case kCases[] = {
        {"at the prompt", "", "", 500'000, 500'001},
        {"during the read before write", "read", "", 500'000, 500'001},
        {"at the first data bit of the write", "write", "", 500'001, 500'000},
        {"at the first bit of the read-back", "read-back", "", 500'001, 500'000},
        {"a pager that keeps nothing of its write", "", "noretain", 500'001, 500'000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stage);
        ToolFolder dir;
        ScopedVariable data("XDG_DATA_HOME", dir.path("data"));
        dir.writeImage("dealer.eeprom", dealerImage(500'000));
        // A real-time write that a busy machine breaks off is tried again before the prompt comes
        // back, so that each prompt is a pager of the case's own.
        const std::vector<std::string> args{"series",    dir.path("dealer.eeprom"),
                                            "--slot",    "1:A1",
                                            "--order",   "night",
                                            "--count",   "2",
                                            "--retries", "3",
                                            "/S3"};
        dir.writeImage("pager.eeprom", factoryPager(401));
        {
            std::vector<std::string> env = standinOnLpt1(dir, c.kill);
            if (*c.fault) env.push_back(std::string("RV417K_STANDIN_PAGER_FAULT=") + c.fault);
            ToolProcess first(args, env);
            ASSERT_TRUE(awaitPromptOrEnd(first, 1, 20)) << first.err();
            if (*c.kill || *c.fault) first.input("\n");
            if (*c.fault) {
                ASSERT_TRUE(awaitPromptOrEnd(first, 2, 20)) << first.err();
                first.input("q\n");
            } else if (!*c.kill) {
                first.signal(SIGKILL);
            }
            EXPECT_EQ(first.wait().code, *c.fault ? kExitIncomplete : 128 + SIGKILL);
        }
        const CodeplugImage killedPager = dir.readImage("pager.eeprom");  // old, or new, as it was left
        // Carrying on: a new pager first, then the killed one comes back.
        ToolProcess p(args, standinOnLpt1(dir, ""));
        std::map<std::uint32_t, std::uint32_t> capCodeOfPager;
        const std::uint32_t pagers[] = {402, 401};
        for (std::size_t i = 0; i < 2; ++i) {
            ASSERT_TRUE(awaitPromptOrEnd(p, i + 1, 20)) << p.err();
            if (i > 0) capCodeOfPager[pagers[i - 1]] = capCodeOf(dir.readImage("pager.eeprom"));
            dir.writeImage("pager.eeprom", pagers[i] == 401 ? killedPager : factoryPager(pagers[i]));
            p.input("\n");
        }
        const ToolRun r = p.wait();
        EXPECT_EQ(r.code, kExitOk) << r.err;
        capCodeOfPager[401] = capCodeOf(dir.readImage("pager.eeprom"));
        EXPECT_EQ(capCodeOfPager,
                  (std::map<std::uint32_t, std::uint32_t>{{402, c.nextPager}, {401, c.firstPager}}))
            << r.err;
        // Nothing is left open: the killed run's hand-out was settled when the series carried on.
        const std::unique_ptr<Ledger> books = openTheBooks();
        ASSERT_NE(books, nullptr);
        std::vector<OpenHandOut> open;
        std::string err;
        ASSERT_EQ(books->openHandOuts(&open, &err), LedgerResult::ok) << err;
        EXPECT_TRUE(open.empty()) << open.size() << " open, the first " << open.front().id;
    }
}

}  // namespace
