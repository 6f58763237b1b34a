// The real link clock gives back everything a run took: scheduling policy, priority and the
// processors the program may use, also after the run moved between processors. Each run holds
// a processor of its own among the transfers of the machine (here in a folder of the test's
// own, without real-time priority), and waits for one where the others hold them.

#include "platform/monotonic_link_clock.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/processor_claims.h"
#include "support/scratch_folder.h"

namespace {

struct Scheduling {
    int policy = 0;
    int priority = 0;
    cpu_set_t processors{};

    static Scheduling now() {
        Scheduling s;
        s.policy = ::sched_getscheduler(0);
        sched_param p{};
        ::sched_getparam(0, &p);
        s.priority = p.sched_priority;
        ::sched_getaffinity(0, sizeof s.processors, &s.processors);
        return s;
    }
};

TEST(MonotonicLinkClock, RunsThatMoveAndRestGiveBackPriorityAndProcessors) {
    const Scheduling before = Scheduling::now();
    // Move after every 2 ms on one processor and rest after 6 ms: a 60 ms run of 1 ms waits
    // takes both paths many times where the system grants real-time priority.
    MonotonicLinkClock clock(
        {.moveAfter = 2'000'000, .moveRoom = 500'000, .maxRealTimeSpin = 6'000'000, .normalRest = 1'000'000});
    for (int run = 0; run < 2; ++run) {
        clock.enterRun();
        const std::int64_t start = clock.now();
        for (int i = 1; i <= 60; ++i) {
            const std::int64_t due = start + i * 1'000'000;
            clock.waitUntil(due);
            ASSERT_GE(clock.now(), due);
        }
        clock.leaveRun();
        const Scheduling after = Scheduling::now();
        EXPECT_EQ(after.policy, before.policy);
        EXPECT_EQ(after.priority, before.priority);
        EXPECT_TRUE(CPU_EQUAL(&after.processors, &before.processors));
    }
    if (!clock.realTimeGranted()) GTEST_SKIP() << "real-time priority is not permitted here";
    if (CPU_COUNT(&before.processors) > 1) {
        EXPECT_GT(clock.moves(), 0);
    } else {
        EXPECT_GT(clock.stepDowns(), 0);
    }
}

/// The first `n` processors this thread may use; fewer where it may use fewer.
cpu_set_t firstAllowed(int n) {
    cpu_set_t all, some;
    ::sched_getaffinity(0, sizeof all, &all);
    CPU_ZERO(&some);
    for (int p = 0; p < CPU_SETSIZE && CPU_COUNT(&some) < n; ++p)
        if (CPU_ISSET(static_cast<std::size_t>(p), &all)) CPU_SET(static_cast<std::size_t>(p), &some);
    return some;
}

LinkClockOptions withoutRealTime(const ScratchFolder& dir) {
    return {.realTime = false, .lockMemory = false, .claimFolder = dir.path(), .claimPoll = 5'000'000};
}

bool claimableFromOutside(const ScratchFolder& dir, int processor) {
    ProcessorClaims outside(dir.path());
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(static_cast<std::size_t>(processor), &only);
    return outside.claimNext(only, -1) == processor;
}

TEST(MonotonicLinkClock, ARunAtNormalPriorityStillHoldsAProcessorAndIsPinnedToIt) {
    ScratchFolder dir(ScratchFolder::Place::aside);
    const Scheduling before = Scheduling::now();
    MonotonicLinkClock clock(withoutRealTime(dir));
    clock.enterRun();
    const int p = clock.claimedProcessor();
    ASSERT_GE(p, 0);
    const Scheduling during = Scheduling::now();
    EXPECT_EQ(CPU_COUNT(&during.processors), 1);
    EXPECT_TRUE(CPU_ISSET(static_cast<std::size_t>(p), &during.processors));
    EXPECT_TRUE(CPU_ISSET(static_cast<std::size_t>(p), &before.processors));
    EXPECT_FALSE(claimableFromOutside(dir, p));
    EXPECT_FALSE(clock.realTimeGranted());
    EXPECT_EQ(clock.processorWait(), 0) << "a free processor was there at once";
    clock.leaveRun();
    EXPECT_EQ(clock.claimedProcessor(), -1);
    const Scheduling after = Scheduling::now();
    EXPECT_TRUE(CPU_EQUAL(&after.processors, &before.processors));
    EXPECT_TRUE(claimableFromOutside(dir, p));
}

// The runs of one write keep the processor claimed at the hold, pinned to it between them, so
// that no other transfer comes in between; the release gives everything back.
TEST(MonotonicLinkClock, AHeldProcessorLastsAcrossRunsUntilReleased) {
    ScratchFolder dir(ScratchFolder::Place::aside);
    const Scheduling before = Scheduling::now();
    MonotonicLinkClock clock(withoutRealTime(dir));
    clock.holdProcessor();
    const int p = clock.claimedProcessor();
    ASSERT_GE(p, 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << "after run " << run + 1);
        clock.enterRun();
        EXPECT_EQ(clock.claimedProcessor(), p);
        clock.leaveRun();
        EXPECT_EQ(clock.claimedProcessor(), p);
        EXPECT_FALSE(claimableFromOutside(dir, p));
        const Scheduling between = Scheduling::now();
        EXPECT_EQ(CPU_COUNT(&between.processors), 1);
        EXPECT_TRUE(CPU_ISSET(static_cast<std::size_t>(p), &between.processors));
    }
    clock.releaseProcessor();
    EXPECT_EQ(clock.claimedProcessor(), -1);
    EXPECT_TRUE(claimableFromOutside(dir, p));
    const Scheduling after = Scheduling::now();
    EXPECT_TRUE(CPU_EQUAL(&after.processors, &before.processors));
}

// On a PC of 2 or 3 processors whose others but one are held, a run waits before it starts,
// says once how many transfers run, and starts when one of them ends.
TEST(MonotonicLinkClock, ARunWaitsWhileEveryProcessorButOneIsHeldAndStartsWhenOneIsFreed) {
    for (const auto& [processors, atHold] : {std::pair{2, false}, std::pair{3, false}, std::pair{2, true}}) {
        SCOPED_TRACE(testing::Message()
                     << processors << " processors" << (atHold ? ", waiting at the hold" : ""));
        const cpu_set_t allowed = firstAllowed(processors);
        if (CPU_COUNT(&allowed) < processors) GTEST_SKIP() << "fewer processors here";
        ScratchFolder dir(ScratchFolder::Place::aside);
        ProcessorClaims others(dir.path());
        std::vector<int> held;
        for (int i = 0; i < processors - 1; ++i) held.push_back(others.admit(allowed, processors).processor);
        std::atomic<int> told{0}, toldRunning{-1}, claimed{-2};
        std::atomic<std::int64_t> waited{0};
        LinkClockOptions options = withoutRealTime(dir);
        options.onProcessorWait = [&](int running) {
            ++told;
            toldRunning = running;
        };
        std::thread transfer([&] {
            ::sched_setaffinity(0, sizeof allowed, &allowed);
            MonotonicLinkClock clock(options);
            if (atHold)
                clock.holdProcessor();  // the wait comes here, before any run
            else
                clock.enterRun();
            waited = clock.processorWait();
            claimed = clock.claimedProcessor();
            clock.leaveRun();
            clock.releaseProcessor();
        });
        // However late the thread comes to run, it waits and says so; a while later it waits still.
        const auto within10s = [](const auto& done) {
            for (int i = 0; i < 2000 && !done(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        within10s([&] { return told > 0 || claimed != -2; });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(claimed, -2) << "started while every processor but one was held";
        others.release(held.front());
        within10s([&] { return claimed != -2; });
        transfer.join();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(toldRunning, processors - 1);
        EXPECT_GE(claimed, 0);
        EXPECT_GE(waited, 100'000'000) << "the run's wait, as measured";
        for (std::size_t i = 1; i < held.size(); ++i) EXPECT_NE(claimed, held[i]);
    }
}

}  // namespace
