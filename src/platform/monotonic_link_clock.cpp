#include "platform/monotonic_link_clock.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <time.h>

namespace {
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr int kRunPriority = 10;  // above every normal thread, below the kernel's own

timespec toTimespec(std::int64_t t) {
    return timespec{.tv_sec = static_cast<time_t>(t / kNanosPerSecond),
                    .tv_nsec = static_cast<long>(t % kNanosPerSecond)};
}
}  // namespace

std::int64_t MonotonicLinkClock::now() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * kNanosPerSecond + ts.tv_nsec;
}

void MonotonicLinkClock::waitUntil(std::int64_t t) {
    if (realTimeGranted_ && t - now() > options_.sleepMargin) {
        const timespec wake = toTimespec(t - options_.sleepMargin);
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) != 0) {
        }
    }
    while (now() < t) {
    }
}

void MonotonicLinkClock::enterRun() {
    if (inRun_) return;
    inRun_ = true;
    realTimeGranted_ = false;
    memoryLocked_ = false;
    if (options_.lockMemory) memoryLocked_ = ::mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) == 0;
    if (options_.realTime) {
        savedPolicy_ = ::sched_getscheduler(0);
        sched_param saved{};
        ::sched_getparam(0, &saved);
        savedPriority_ = saved.sched_priority;
        const sched_param p{.sched_priority = kRunPriority};
        realTimeGranted_ = ::sched_setscheduler(0, SCHED_FIFO, &p) == 0;
        // The sleeps before an edge must not be stretched by the default 50 us of slack.
        savedSlack_ = static_cast<unsigned long>(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    }
    lastRealTime_ = realTimeGranted_;
    lastLocked_ = memoryLocked_;
}

void MonotonicLinkClock::leaveRun() {
    if (!inRun_) return;
    inRun_ = false;
    if (options_.realTime) {
        ::prctl(PR_SET_TIMERSLACK, savedSlack_, 0, 0, 0);
        if (realTimeGranted_) {
            const sched_param p{.sched_priority = savedPriority_};
            ::sched_setscheduler(0, savedPolicy_, &p);
        }
    }
    if (memoryLocked_) ::munlockall();
    realTimeGranted_ = false;
    memoryLocked_ = false;
}
