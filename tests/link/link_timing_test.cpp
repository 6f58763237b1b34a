/*
 * Tests the link's tick countdown, its waits on the pager line and the end of a run, all on a fake
 * clock. beginLinkRun comes first, because it fixes the grid of tick edges that setTickCountdown,
 * waitTicks and tickEdgeTime then count on. The awaits poll a line whose level is a function of
 * the clock's time. Elapsed time is divided by the tick period, so that the limits can be written
 * in ticks.
 */
#include "link/link_timing.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/port_table.h"
#include "support/test_app.h"

namespace {

/// A pager line given as a function of time.
struct LineOfTime : PortLines {
    std::function<bool(std::int64_t)> level;
    // Not owned. It must be set before the first readStatus, which asks it for the time.
    LinkClock* clock;
    std::vector<std::uint8_t> writes;
    int reads = 0;
    bool claim(std::string*) override { return true; }
    bool release(std::string*) override { return true; }
    void writeData(std::uint8_t v) override { writes.push_back(v); }
    std::uint8_t readStatus() override {
        ++reads;
        // The pager's level is bit 6 of the status byte, and the other bits stay zero.
        return level(clock->now()) ? 0x40 : 0x00;
    }
};

struct TimingApp : TestApp {
    PortTable ports;
    LineOfTime* line;
    // These tests never call start(), so the constructor sets the port base and the speed itself.
    // The line is high unless a test replaces its level.
    explicit TimingApp(std::uint8_t speed = 1) {
        auto l = std::make_unique<LineOfTime>();
        l->clock = &clock;
        l->level = [](std::int64_t) { return true; };
        line = l.get();
        ports.ports[0] = PortEntry{.address = 0x0378, .lines = std::move(l), .name = "line"};
        app->platform.ports = &ports;
        app->portBase = 0x0378;
        app->speedIndex = speed;
    }
    // The length of a tick in nanoseconds: the divisor of the chosen speed in cycles of the
    // timer's clock.
    double period() const { return kTickDivisors[app->speedIndex] * 1e9 / kTimerClockHz; }
};

// A countdown set between two edges loses part of its first tick, so n ticks last between n - 1
// and n. Set at 7.5 with n = 8 it ends on edge 15, after 7.5 ticks; set at 7.99 with n = 1 it
// lasts 0.01.
TEST(LinkTiming, ACountdownOfNEndsOnTheNthTickEdgeAfterItIsSet) {
    for (std::uint8_t speed : {0, 1, 2}) {
        for (double phase : {0.0, 0.01, 0.5, 0.99}) {
            for (std::uint16_t n : {1, 2, 8, 5000}) {
                SCOPED_TRACE("speed " + std::to_string(speed) + " phase " + std::to_string(phase) + " n " +
                             std::to_string(n));
                TimingApp t(speed);
                beginLinkRun(*t);
                t.clock.time += static_cast<std::int64_t>((7 + phase) * t.period());
                const std::int64_t set = t.clock.time;
                waitTicks(*t, n);
                const double took = static_cast<double>(t.clock.time - set) / t.period();
                EXPECT_GE(took, n - 1 - 1e-6);
                EXPECT_LE(took, n + 1e-6);
                EXPECT_EQ(tickCountdown(*t), 0);
                releaseLink(*t);
            }
        }
    }
}

TEST(LinkTiming, BackToBackCountdownsKeepTheGridWithoutDrift) {
    TimingApp t(2);
    beginLinkRun(*t);
    const std::int64_t start = t.clock.time;
    // 4096 waits of 4 ticks make 16384 ticks, the same as 2048 * 8. Were each edge rounded from
    // the one before, the errors would add up; the whole may be off by one nanosecond at most.
    for (int i = 0; i < 2048 * 2; ++i) waitTicks(*t, 4);
    EXPECT_EQ(t.clock.time, tickEdgeTime(t->link, 2048 * 8));
    EXPECT_NEAR(static_cast<double>(t.clock.time - start), 2048 * 8 * t.period(), 1.0);
    releaseLink(*t);
}

TEST(LinkTiming, TheCountdownFallsByOneOnEveryTickEdge) {
    TimingApp t;
    beginLinkRun(*t);
    setTickCountdown(*t, 3);
    EXPECT_EQ(tickCountdown(*t), 3);
    t.clock.time = tickEdgeTime(t->link, 1) - 1;
    EXPECT_EQ(tickCountdown(*t), 3);
    t.clock.time = tickEdgeTime(t->link, 1);
    EXPECT_EQ(tickCountdown(*t), 2);
    t.clock.time = tickEdgeTime(t->link, 3);
    EXPECT_EQ(tickCountdown(*t), 0);
    t.clock.time = tickEdgeTime(t->link, 9);
    EXPECT_EQ(tickCountdown(*t), 0);  // never below zero
}

TEST(LinkTiming, ALevelAlreadyPresentIsAcceptedEvenWithTheCountdownAtZero) {
    TimingApp t;
    beginLinkRun(*t);
    setTickCountdown(*t, 0);
    // The line is read before the countdown is looked at, so a level that is already there passes
    // with no ticks left. A wrong level then fails after a single read too.
    EXPECT_TRUE(awaitPagerLevel(*t, true));
    EXPECT_EQ(t.line->reads, 1);
    EXPECT_FALSE(awaitPagerLevel(*t, false));
    EXPECT_EQ(t.line->reads, 2);
}

TEST(LinkTiming, APulseMustEndWithinTheOneBudgetOfBothHalves) {
    // Low after 2 ticks, high again after 9: each half alone fits in 8 ticks, both do not.
    TimingApp t;
    beginLinkRun(*t);
    const std::int64_t lowAt = tickEdgeTime(t->link, 2), highAt = tickEdgeTime(t->link, 9);
    t.line->level = [&](std::int64_t now) { return now < lowAt || now >= highAt; };
    setTickCountdown(*t, 8);
    EXPECT_FALSE(awaitPagerPulse(*t));
    // Turning the clock back puts the low stretch of the line ahead of the run again. Ten ticks
    // reach past edge 9, where the line goes high, so the same pulse now passes.
    t.clock.time = 0;
    beginLinkRun(*t);
    setTickCountdown(*t, 10);
    EXPECT_TRUE(awaitPagerPulse(*t));
}

TEST(LinkTiming, EndingARunPausesSoundsTheToneAndLeavesThePcLineLow) {
    TimingApp t(0);
    beginLinkRun(*t);
    setPcLine(*t, true);
    const std::int64_t start = t.clock.time;
    endLinkRun(*t, kToneAccepted);
    EXPECT_EQ(t.speaker.tones, std::vector<std::uint16_t>{kToneAccepted});
    EXPECT_FALSE(t.speaker.on);
    // The 8000 ticks are the pause and the tone together.
    EXPECT_NEAR(static_cast<double>(t.clock.time - start) / t.period(), 8000, 1.0);
    // Raising the PC line writes 0xFF and lowering it 0xFD, so the two differ in bit 1 only. The
    // low write comes from endLinkRun.
    EXPECT_EQ(t.line->writes, (std::vector<std::uint8_t>{0xFF, 0xFD}));
    // endLinkRun leaves the clock's run itself, so no releaseLink follows here as in the other
    // timing tests.
    EXPECT_EQ(t.clock.runsLeft, 1);
    EXPECT_FALSE(t->link.running);
}

}  // namespace
