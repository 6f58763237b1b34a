/*
 * Checks the expected run times against figures worked by hand, and the exact text a progress line
 * writes to its stream. The fixture turns a status into a screen, sets the virtual clock and
 * presents the screen's bytes; the tests then compare the whole output, with its carriage returns
 * and escape sequences. A command's start sets the expected time and the moment from which elapsed
 * time counts, a run's start gives the name shown in place, and the statuses follow.
 */
#include "image_tool/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "link/status_area.h"
#include "screen/text_screen.h"
#include "support/virtual_clock.h"

namespace {

TEST(ExpectedRunTime, IsWhatTheProtocolsTakeWhenThePagerAnswersAtOnce) {
    // Worked by hand, with the timer clock of 1,193,182 Hz and divisors 120, 180, 98: a read is
    // its opening pause (500 ticks, 550 at speed index 2), 2048 bit cycles of 8 ticks, the pause
    // of 5000 and the tone of 3000 ticks; a write is its two pauses (8000, at index 2 9000, and
    // 11000 ticks) and 2048 bits at 0.5 ms; each 10 ms more, truncated to whole ns.
    static const struct {
        // At index 0 a read is 500 + 16384 + 5000 + 3000 = 24884 ticks of 120 clocks, 2.502619 s,
        // and with the 10 ms 2.512619 s. A write's 19000 ticks take 1.910857 s; its bits add 1.024
        // s at every index, since they do not scale with the divisor.
        int speed;
        std::int64_t readNs, writeNs;
    } kCases[] = {
        {0, 2'512'619'047, 2'944'856'851},  // 24884 and 19000 ticks of 120
        {1, 3'763'928'570, 3'900'285'277},  // 24884 and 19000 ticks of 180
        {2, 2'057'912'221, 2'676'666'416},  // 24934 and 20000 ticks of 98
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("speed index " + std::to_string(c.speed));
        EXPECT_EQ(expectedReadNs(c.speed), c.readNs);
        EXPECT_EQ(expectedWriteNs(c.speed), c.writeNs);
    }
}

/// A screen whose status area reads `status`, padded with blanks.
TextScreen statusScreen(const std::string& status) {
    TextScreen screen;
    for (int col = kStatusFirstCol; col <= kStatusLastCol; ++col) {
        const std::size_t i = static_cast<std::size_t>(col - kStatusFirstCol);
        // Columns past the end of the status get a blank, and a status longer than the area is cut
        // at its last column.
        screen.putChar({kStatusRow, col}, static_cast<std::uint8_t>(i < status.size() ? status[i] : ' '));
    }
    return screen;
}

// The line is built on `out` and `clock`, so both are declared before it: they are constructed
// first and destroyed last.
struct ProgressFixture {
    std::ostringstream out;
    VirtualClock clock;
    ProgressLine line;
    ProgressFixture(Verbosity verbosity, bool inPlace) : line(out, verbosity, inPlace, &clock) {}
    void show(const std::string& status, std::int64_t at) {
        // The clock is set before the screen is presented, because the line takes its elapsed time
        // from the clock at that moment.
        clock.time = at;
        line.present(statusScreen(status).bytes);
    }
};

TEST(ProgressLine, ALinePerStageSaysEachStatusOnceAndItsTimeWhenVerbose) {
    static const struct {
        const char* label;
        Verbosity verbosity;
        const char* expected;
    } kCases[] = {
        {"quiet", Verbosity::quiet, ""},
        {"normal", Verbosity::normal, "  [Wait!     Read-Start]\n  [Wait!     Read-Connect]\n"},
        {"verbose", Verbosity::verbose,
         "  [Wait!     Read-Start]  0.5 s\n  [Wait!     Read-Connect]  1.3 s\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        ProgressFixture p(c.verbosity, false);
        // The command starts at 1.0 s on the clock, not at zero, so statuses at 1.5 s and 2.3 s
        // must read 0.5 s and 1.3 s. The repeat at 1.7 s adds no line.
        p.clock.time = 1'000'000'000;
        p.line.beginCommand(4'000'000'000);
        p.line.beginRun("read");
        p.show("Wait!     Read-Start", 1'500'000'000);
        p.show("Wait!     Read-Start", 1'700'000'000);
        p.show("Wait!     Read-Connect", 2'300'000'000);
        p.line.endLine();
        EXPECT_EQ(p.out.str(), c.expected);
    }
}

TEST(ProgressLine, ANewRunSaysItsFirstStatusAgain) {
    ProgressFixture p(Verbosity::normal, false);
    p.line.beginCommand(0);
    p.line.beginRun("read before write");
    p.show("Wait!     Read-Start", 0);
    // A new run forgets the last status said; otherwise the read-back's first stage, the same text
    // as before, would be left out as a repeat.
    p.line.beginRun("read-back");
    p.show("Wait!     Read-Start", 0);
    EXPECT_EQ(p.out.str(), "  [Wait!     Read-Start]\n  [Wait!     Read-Start]\n");
}

// 1.0 s of 2.0 s is 50%; 3.0 s of 2.0 s would be 150% and is held at 99, while the seconds go on
// counting. An expected time of zero gives 0% and no division by zero. The closing escape sequence
// erases what a longer earlier line left on the right.
TEST(ProgressLine, InPlaceTheLineIsRewrittenWithAPercentThatStopsAt99) {
    static const struct {
        const char* label;
        std::int64_t expectedNs, elapsedNs;
        const char* expected;
    } kCases[] = {
        {"at the start", 2'000'000'000, 0, "\r  write [Wait!]  0%  0.0 s of about 2.0 s\033[K"},
        {"halfway", 2'000'000'000, 1'000'000'000, "\r  write [Wait!]  50%  1.0 s of about 2.0 s\033[K"},
        {"later than expected", 2'000'000'000, 3'000'000'000,
         "\r  write [Wait!]  99%  3.0 s of about 2.0 s\033[K"},
        {"nothing expected", 0, 1'000'000'000, "\r  write [Wait!]  0%  1.0 s of about 0.0 s\033[K"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        ProgressFixture p(Verbosity::normal, true);
        p.line.beginCommand(c.expectedNs);
        p.line.beginRun("write");
        p.show("Wait!", c.elapsedNs);
        EXPECT_EQ(p.out.str(), c.expected);
    }
}

TEST(ProgressLine, EndLineEndsAnOpenLineOnceAndNothingElse) {
    ProgressFixture inPlace(Verbosity::normal, true);
    inPlace.line.endLine();
    EXPECT_EQ(inPlace.out.str(), "") << "no line open yet";
    inPlace.line.beginCommand(1'000'000'000);
    inPlace.line.beginRun("read");
    inPlace.show("Wait!", 0);
    inPlace.show("Wait!", 0);  // the same status is shown again in place
    // In place the cursor still stands on the written line, so the first call adds the line break;
    // the second finds no line open and adds nothing.
    inPlace.line.endLine();
    inPlace.line.endLine();
    EXPECT_EQ(
        inPlace.out.str(),
        "\r  read [Wait!]  0%  0.0 s of about 1.0 s\033[K\r  read [Wait!]  0%  0.0 s of about 1.0 s\033[K\n");

    ProgressFixture perStage(Verbosity::normal, false);
    perStage.line.beginRun("read");
    perStage.show("Wait!", 0);
    perStage.line.endLine();
    EXPECT_EQ(perStage.out.str(), "  [Wait!]\n") << "a line per stage is ended already";
}

TEST(ProgressLine, AWaitForAProcessorIsSaidOnALineOfItsOwnUnlessQuiet) {
    static const struct {
        const char* label;
        Verbosity verbosity;
        bool inPlace;
        int running;
        const char* expected;
    } kCases[] = {
        {"quiet", Verbosity::quiet, true, 2, ""},
        {"a line per stage", Verbosity::normal, false, 2,
         "  [Wait!     Read-Start]\nwaiting for a free processor (2 transfers running)\n"},
        {"in place, the open line ended first", Verbosity::normal, true, 2,
         "\r  read [Wait!     Read-Start]  0%  0.0 s of about 1.0 s\033[K\n"
         "waiting for a free processor (2 transfers running)\n"},
        {"one transfer", Verbosity::verbose, false, 1,
         "  [Wait!     Read-Start]  0.0 s\nwaiting for a free processor (1 transfer running)\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        ProgressFixture p(c.verbosity, c.inPlace);
        p.line.beginCommand(1'000'000'000);
        p.line.beginRun("read");
        p.show("Wait!     Read-Start", 0);
        // The message must not run on behind an open in-place line, so that line is ended first.
        // The message ends its own line, and the endLine after it adds nothing.
        p.line.waitingForProcessor(c.running);
        p.line.endLine();
        EXPECT_EQ(p.out.str(), c.expected);
    }
}

}  // namespace
