// The real link clock gives back everything a run took: scheduling policy, priority and the
// processors the program may use, also after the run moved between processors.

#include "platform/monotonic_link_clock.h"

#include <gtest/gtest.h>
#include <sched.h>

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

}  // namespace
