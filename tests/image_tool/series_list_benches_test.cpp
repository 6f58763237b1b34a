// Three benches on one order from one list, as a depot works: the real binary on LPT1, LPT2 and
// LPT3 at once in real time at the highest speed, a new pager on each bench at each prompt, and
// one ledger, SQLite on one PC or PostgreSQL for several. Every row goes to one pager and every
// pager holds its row.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "image_tool/tool_run.h"
#include "ledger/ledger.h"
#include "ledger/ledger_backends.h"
#include "ledger/ledger_world.h"
#include "settings/setting_table.h"
#include "settings/value_format.h"

namespace {

constexpr int kBenches = 3, kPagersEach = 4;
constexpr std::uint32_t kBoundSerial = 2'000'204;  ///< bench 2's last pager, bound to a row

std::uint32_t serialOf(int bench, int pager) {
    return 2'000'000 + static_cast<std::uint32_t>(100 * bench + pager + 1);
}

// Twelve rows; the fifth is bound to a pager that comes last on its bench.
std::string wardList() {
    std::string list = "map1.a1.address;title.text;serial_number\r\n";
    for (int row = 1; row <= kBenches * kPagersEach; ++row) {
        const std::string n = (row < 10 ? "0" : "") + std::to_string(row);
        list += "05000" + n + ";\"Dr " + n + "\";" + (row == 5 ? std::to_string(kBoundSerial) : "") + "\r\n";
    }
    return list;
}

std::string rowOf(const CodeplugImage& image) {
    return exportValue(*findSetting("map1.a1.address"), image) + " " +
           exportValue(*findSetting("title.text"), image);
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

/// One bench: its series, the pager file on its port, and what each of its pagers holds.
struct Bench {
    int index = 0;
    std::string pagerFile;
    std::unique_ptr<ToolProcess> series;
    int failures = 0;
};

// Waits until the bench has written the pager with `serial` (true) or said a try failed.
bool waitForPager(Bench& b, std::uint32_t serial) {
    const std::string written = "written, serial number " + std::to_string(serial);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        const std::string err = b.series->err();
        if (err.find(written) != std::string::npos) return true;
        if (static_cast<int>(occurrences(err, "Enter tries")) > b.failures) {
            ++b.failures;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

/// On each ledger: the SQLite file of the benches' own XDG_DATA_HOME, and a PostgreSQL database
/// that RV417K_LEDGER names.
class SeriesListOnEveryLedger : public testing::TestWithParam<LedgerBackend> {};

TEST_P(SeriesListOnEveryLedger, ThreeBenchesOnOneOrderFromOneListGiveTwelvePagersTheirTwelveRows) {
    // The series that programs the order's last pager ends without reading its q.
    const struct IgnoredPipe {
        void (*former)(int) = std::signal(SIGPIPE, SIG_IGN);
        ~IgnoredPipe() { std::signal(SIGPIPE, former); }
    } ignoredPipe;
    ToolFolder dir;
    const ScopedVariable home{"HOME", dir.path("home")};
    const ScopedVariable data{"XDG_DATA_HOME", dir.path("data")};
    LedgerLocation where;
    std::string skipped;
    if (!GetParam().fresh(dir.path("books"), &where, &skipped)) GTEST_SKIP() << skipped;
    std::unique_ptr<ScopedVariable> named;
    if (where.kind == LedgerLocation::Kind::postgresql)
        named = std::make_unique<ScopedVariable>("RV417K_LEDGER", where.target);
    dir.writeImage("ward.eeprom", dealerImage(1));
    dir.writeText("ward.csv", wardList());
    std::vector<std::string> env;
    Bench benches[kBenches];
    for (int b = 0; b < kBenches; ++b) {
        benches[b].index = b;
        benches[b].pagerFile = dir.path("bench" + std::to_string(b + 1) + ".eeprom");
        env.push_back("RV417K_LPT" + std::to_string(b + 1) + "=sim:" + benches[b].pagerFile);
    }
    for (Bench& b : benches)
        b.series = std::make_unique<ToolProcess>(
            std::vector<std::string>{"series", dir.path("ward.eeprom"), "--list", dir.path("ward.csv"),
                                     "--order", "ward", "/P" + std::to_string(b.index + 1), "/S3"},
            env);

    // Round after round, a new pager on every bench and Enter on all three at once; a try that
    // a busy machine makes fail is tried again with the same pager.
    std::map<std::uint32_t, std::string> held;  ///< what each pager holds after its series
    for (int round = 0; round < kPagersEach; ++round) {
        for (Bench& b : benches) {
            // The answer waits in the pipe; the series reads the pager only once it has it.
            dir.writeImage(b.pagerFile.substr(b.pagerFile.rfind('/') + 1),
                           factoryPager(serialOf(b.index, round)));
        }
        for (Bench& b : benches) b.series->input("\n");
        for (Bench& b : benches) {
            const std::uint32_t serial = serialOf(b.index, round);
            while (!waitForPager(b, serial)) {
                ASSERT_LT(b.failures, 5) << b.series->err();
                b.series->input("\n");
            }
            const CodeplugImage pager = dir.readImage(b.pagerFile.substr(b.pagerFile.rfind('/') + 1));
            EXPECT_EQ(readSerialNumber(pager), serial) << "the pager keeps its own serial number";
            held[serial] = rowOf(pager);
        }
    }
    for (Bench& b : benches) {
        b.series->input("q\n");
        const ToolRun r = b.series->wait();
        EXPECT_TRUE(r.code == kExitOk || r.code == kExitIncomplete) << r.err;
        EXPECT_NE(r.err.find("of 12 pagers programmed"), std::string::npos) << r.err;
    }

    std::set<std::string> rows;
    for (int row = 1; row <= kBenches * kPagersEach; ++row) {
        const std::string n = (row < 10 ? "0" : "") + std::to_string(row);
        rows.insert("05000" + n + " \"Dr " + n + std::string(14 - 5, ' ') + "\"");
    }
    std::set<std::string> given;
    for (const auto& [serial, row] : held) given.insert(row);
    EXPECT_EQ(held.size(), 12u);
    EXPECT_EQ(given, rows) << "every row on one pager";
    EXPECT_EQ(held[kBoundSerial], "0500005 \"Dr 05         \"") << "the bound row went to its pager";

    // The books say the same: twelve pagers written, each with the image it holds.
    std::string err;
    ASSERT_TRUE(chooseLedger(
        std::nullopt, false, [](const char* name) { return std::getenv(name); }, &where, &err))
        << err;
    const std::unique_ptr<Ledger> books = Ledger::open(where, &err);
    ASSERT_NE(books, nullptr) << err;
    std::vector<LedgerAttempt> attempts;
    ASSERT_EQ(books->attempts("ward", &attempts, &err), LedgerResult::ok) << err;
    std::map<std::uint32_t, std::string> booked;
    for (const LedgerAttempt& a : attempts) {
        if (a.result != "written" || !a.serial || a.image.size() != std::size_t{kImageSize}) continue;
        CodeplugImage image;
        std::copy(a.image.begin(), a.image.end(), image.bytes.begin());
        EXPECT_TRUE(booked.emplace(*a.serial, rowOf(image)).second)
            << "pager " << *a.serial << " written twice";
    }
    EXPECT_EQ(booked, held);
}

// Named RealTime... in whole, so that ctest runs each alone.
INSTANTIATE_TEST_SUITE_P(RealTimeLedgers, SeriesListOnEveryLedger, testing::ValuesIn(ledgerBackends()),
                         [](const testing::TestParamInfo<LedgerBackend>& info) {
                             return backendName(info.param);
                         });

}  // namespace
