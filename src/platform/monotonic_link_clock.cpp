#include "platform/monotonic_link_clock.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cstddef>

namespace {
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr int kRunPriority = 10;            // above every normal thread, below the kernel's own
constexpr unsigned kPassesPerCheck = 1024;  // polls between two looks at the spin time
// After finding every other processor held, the run looks again this much later (each look
// tries a lock on every processor it may use).
constexpr std::int64_t kMoveRetry = 20'000'000;

// The stack a run may use, faulted in (and so locked) before the first budget starts.
void touchStack() {
    // One write per 4096 bytes touches each such page, 16 in all; volatile keeps the compiler from
    // dropping stores that nothing reads.
    volatile std::uint8_t pages[64 * 1024];
    for (std::size_t i = 0; i < sizeof pages; i += 4096) pages[i] = 0;
}

timespec toTimespec(std::int64_t t) {
    return timespec{.tv_sec = static_cast<time_t>(t / kNanosPerSecond),
                    .tv_nsec = static_cast<long>(t % kNanosPerSecond)};
}

std::int64_t readClock() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * kNanosPerSecond + ts.tv_nsec;
}
}  // namespace

std::int64_t MonotonicLinkClock::now() {
    const std::int64_t t = readClock();
    if (inRun_) {
        // The gap since the previous look counts as a stall, recorded with its start relative to
        // the run and whether priority was raised then.
        if (t - lastLook_ > longest_.length)
            longest_ = {.length = t - lastLook_, .at = lastLook_ - runStart_, .realTime = raised_};
        lastLook_ = t;
    }
    return t;
}

LinkClockStall MonotonicLinkClock::takeLongestStall() {
    const LinkClockStall s = longest_;
    longest_ = {};
    return s;
}

void MonotonicLinkClock::waitUntil(std::int64_t t) {
    if (realTimeGranted_ && t - now() > options_.sleepAbove) {
        if (!raised_) raised_ = raise();
        const timespec wake = toTimespec(t - options_.sleepMargin);
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) != 0) {
        }
        spinSince_ = lastLook_ = readClock();
    }
    for (;;) {
        const std::int64_t n = now();
        if (n >= t) return;
        if (canMove_ && raised_ && n - spinSince_ >= options_.moveAfter && t - n >= options_.moveRoom &&
            n >= moveTryAfter_)
            moveToNextProcessor();
        relax();
    }
}

void MonotonicLinkClock::relax() {
    // Only one pass in 1024 reads the clock here, which keeps the others cheap.
    if (!realTimeGranted_ || ++passes_ % kPassesPerCheck != 0) return;
    const std::int64_t t = now();
    if (raised_ && t - spinSince_ >= options_.maxRealTimeSpin) {
        lower();
        raised_ = false;
        loweredAt_ = t;
        ++stepDowns_;
    } else if (!raised_ && t - loweredAt_ >= options_.normalRest) {
        // If raising fails, loweredAt_ stays as it was and the next check tries again.
        raised_ = raise();
        spinSince_ = t;
    }
}

void MonotonicLinkClock::moveToNextProcessor() {
    if (claimed_ >= 0) return moveToFreeProcessor();
    const int here = ::sched_getcpu();
    int next = -1;
    for (int step = 1; step < CPU_SETSIZE && next < 0; ++step) {
        const int cpu = (here + step) % CPU_SETSIZE;
        if (CPU_ISSET(static_cast<std::size_t>(cpu), &savedProcessors_)) next = cpu;
    }
    cpu_set_t only;
    CPU_ZERO(&only);
    if (next >= 0) CPU_SET(static_cast<std::size_t>(next), &only);
    if (next < 0 || ::sched_setaffinity(0, sizeof only, &only) != 0) {
        canMove_ = false;  // the rests at normal priority take over
        return;
    }
    moved_ = true;
    ++moves_;
    spinSince_ = now();
}

// Claims the next processor before it gives up the one it holds, so that no other transfer
// comes between; with every other one held it stays, and the rests keep the throttle away.
void MonotonicLinkClock::moveToFreeProcessor() {
    const int next = claims_->claimNext(pool_, claimed_);
    if (next < 0) {
        moveTryAfter_ = now() + kMoveRetry;
        return;
    }
    if (!pinTo(next)) {
        claims_->release(next);
        canMove_ = false;
        return;
    }
    claims_->release(claimed_);
    claimed_ = next;
    ++moves_;
    spinSince_ = now();
}

bool MonotonicLinkClock::pinTo(int processor) {
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(static_cast<std::size_t>(processor), &only);
    if (::sched_setaffinity(0, sizeof only, &only) != 0) return false;
    moved_ = true;
    return true;
}

// Before anything of the run: the pager is not touched while the run waits here.
void MonotonicLinkClock::claimOwnProcessor() {
    if (!claims_)
        claims_ = std::make_unique<ProcessorClaims>(
            options_.claimFolder.empty() ? ProcessorClaims::systemFolder() : options_.claimFolder);
    pool_ = claims_->claimable(savedProcessors_);
    if (CPU_COUNT(&pool_) == 0) return;
    // Every processor but one, for the rest of the system, where there is more than one.
    const int limit = std::max(1, CPU_COUNT(&savedProcessors_) - 1);
    const std::int64_t start = readClock();
    bool told = false;
    for (;; told = true) {
        const ProcessorClaims::Admission a = claims_->admit(pool_, limit, ::sched_getcpu());
        if (a.processor >= 0) {
            claimed_ = a.processor;
            break;
        }
        if (a.held == 0) return;  // the gate failed: no claim can be made
        if (!told && options_.onProcessorWait) options_.onProcessorWait(a.held);
        const timespec pause = toTimespec(options_.claimPoll);
        ::clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
    }
    processorWait_ = told ? readClock() - start : 0;
    if (!pinTo(claimed_)) {
        claims_->release(claimed_);
        claimed_ = -1;
    }
}

bool MonotonicLinkClock::raise() {
    const sched_param p{.sched_priority = kRunPriority};
    return ::sched_setscheduler(0, SCHED_FIFO, &p) == 0;
}

void MonotonicLinkClock::lower() {
    const sched_param p{.sched_priority = savedPriority_};
    ::sched_setscheduler(0, savedPolicy_, &p);
}

// The processors the program may use, and a claim of its own among them: once per hold, or
// once per run.
void MonotonicLinkClock::claimProcessor() {
    if (claimed_ >= 0) return;  // held since holdProcessor
    processorWait_ = 0;
    moved_ = false;
    haveProcessors_ = ::sched_getaffinity(0, sizeof savedProcessors_, &savedProcessors_) == 0;
    if (haveProcessors_ && options_.claimProcessor) claimOwnProcessor();
}

void MonotonicLinkClock::giveBackProcessor() {
    if (moved_) ::sched_setaffinity(0, sizeof savedProcessors_, &savedProcessors_);
    if (claimed_ >= 0) claims_->release(claimed_);  // after leaving it
    claimed_ = -1;
    moved_ = false;
}

void MonotonicLinkClock::holdProcessor() {
    if (holding_ || inRun_) return;
    holding_ = true;
    claimProcessor();
}

void MonotonicLinkClock::releaseProcessor() {
    if (!holding_) return;
    holding_ = false;
    if (!inRun_) giveBackProcessor();  // else leaveRun does
}

void MonotonicLinkClock::enterRun() {
    if (inRun_) return;
    realTimeGranted_ = raised_ = false;
    memoryLocked_ = canMove_ = false;
    moveTryAfter_ = 0;
    claimProcessor();
    if (options_.lockMemory) {
        memoryLocked_ = ::mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) == 0;
        if (memoryLocked_) touchStack();
    }
    if (options_.realTime) {
        savedPolicy_ = ::sched_getscheduler(0);
        sched_param saved{};
        ::sched_getparam(0, &saved);
        savedPriority_ = saved.sched_priority;
        realTimeGranted_ = raised_ = raise();
        // The sleeps before an edge must not be stretched by the default 50 us of slack.
        savedSlack_ = static_cast<unsigned long>(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        canMove_ =
            realTimeGranted_ && haveProcessors_ && CPU_COUNT(claimed_ >= 0 ? &pool_ : &savedProcessors_) > 1;
    }
    runStart_ = spinSince_ = lastLook_ = readClock();
    longest_ = {};
    inRun_ = true;
    lastRealTime_ = realTimeGranted_;
    lastLocked_ = memoryLocked_;
}

void MonotonicLinkClock::leaveRun() {
    if (!inRun_) return;
    inRun_ = false;
    if (options_.realTime) {
        ::prctl(PR_SET_TIMERSLACK, savedSlack_, 0, 0, 0);
        if (raised_) lower();
    }
    // A held claim stays, and the program on its processor, until releaseProcessor.
    if (!holding_ || claimed_ < 0) giveBackProcessor();
    if (memoryLocked_) ::munlockall();
    realTimeGranted_ = raised_ = false;
    memoryLocked_ = canMove_ = false;
}
