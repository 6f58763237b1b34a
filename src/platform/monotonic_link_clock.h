#pragma once
// The link's time base on CLOCK_MONOTONIC, busy-waiting on absolute times.

#include <cstdint>

#include "platform/link_clock.h"

struct LinkClockOptions {
    /// Raise the thread to SCHED_FIFO for a run where permitted. A real-time thread that
    /// spins is parked by the kernel's throttle now and then, so with this set every wait
    /// longer than `sleepMargin` sleeps (on an absolute time) until `sleepMargin` before its
    /// end and spins only the rest.
    bool realTime = false;
    /// Lock the pages already touched, and later ones, for the run where permitted.
    bool lockMemory = true;
    std::int64_t sleepMargin = 150'000;
};

class MonotonicLinkClock : public LinkClock {
  public:
    explicit MonotonicLinkClock(LinkClockOptions options = {}) : options_(options) {}

    std::int64_t now() override;
    void waitUntil(std::int64_t t) override;
    void enterRun() override;
    void leaveRun() override;

    /// What the last enterRun obtained, for measurements.
    bool realTimeGranted() const { return lastRealTime_; }
    bool memoryLocked() const { return lastLocked_; }

  private:
    LinkClockOptions options_;
    bool inRun_ = false;
    bool realTimeGranted_ = false;
    bool memoryLocked_ = false;
    bool lastRealTime_ = false, lastLocked_ = false;
    int savedPolicy_ = 0;
    int savedPriority_ = 0;
    unsigned long savedSlack_ = 0;
};
