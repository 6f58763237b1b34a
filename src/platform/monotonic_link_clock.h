#pragma once
// The link's time base on CLOCK_MONOTONIC, busy-waiting on absolute times.

#include <cstdint>

#include "platform/link_clock.h"

struct LinkClockOptions {
    /// Raise the thread to SCHED_FIFO for a run where permitted, so that other programs do
    /// not take the processor in the middle of a budget.
    bool realTime = true;
    /// Lock the pages already touched, and later ones, for the run where permitted.
    bool lockMemory = true;
    /// With real-time priority, a wait longer than `sleepAbove` sleeps (on an absolute time)
    /// until `sleepMargin` before its end and spins the rest; shorter waits spin. A sleeping
    /// thread wakes late now and then (by a millisecond and more on a virtual machine), so
    /// only the long fixed pauses sleep, with a wide margin.
    std::int64_t sleepAbove = 20'000'000;
    std::int64_t sleepMargin = 2'000'000;
    /// A real-time thread that spins for about a second is parked by the kernel's throttle
    /// for 50 ms: after `maxRealTimeSpin` without a sleep the run goes on at normal priority
    /// for `normalRest`, then at real-time priority again (at most 85% of the time).
    std::int64_t maxRealTimeSpin = 880'000'000;
    std::int64_t normalRest = 150'000'000;
};

class MonotonicLinkClock : public LinkClock {
  public:
    explicit MonotonicLinkClock(LinkClockOptions options = {}) : options_(options) {}

    std::int64_t now() override;
    void waitUntil(std::int64_t t) override;
    void relax() override;
    void enterRun() override;
    void leaveRun() override;

    /// What the last enterRun obtained, for measurements.
    bool realTimeGranted() const { return lastRealTime_; }
    bool memoryLocked() const { return lastLocked_; }
    /// Rests at normal priority taken in the runs so far.
    int stepDowns() const { return stepDowns_; }

  private:
    bool raise();
    void lower();

    LinkClockOptions options_;
    bool inRun_ = false;
    bool realTimeGranted_ = false;  ///< real-time priority was obtained for this run
    bool raised_ = false;           ///< and is in force now
    bool memoryLocked_ = false;
    bool lastRealTime_ = false, lastLocked_ = false;
    int savedPolicy_ = 0;
    int savedPriority_ = 0;
    unsigned long savedSlack_ = 0;
    std::int64_t spinSince_ = 0;  ///< end of the last sleep, or of the last rest
    std::int64_t loweredAt_ = 0;  ///< start of the rest at normal priority
    unsigned passes_ = 0;
    int stepDowns_ = 0;
};
