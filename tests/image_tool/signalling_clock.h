#pragma once
// A virtual clock that raises a signal at a chosen moment of a link command.

#include <csignal>
#include <cstdint>

#include "support/virtual_clock.h"

/// A virtual clock that raises a signal in the middle of the link run `run` (1: the read
/// before write, 2: the write, 3: the read-back), `after` ns into it.
struct SignallingClock : VirtualClock {
    int run = 2, sig = SIGINT;
    // At /S3 a write's bits follow its pause of 0.74 s and take 0.8 s of the simulated pager's time.
    std::int64_t after = 1'100'000'000;
    int runs = 0;
    std::int64_t runStart = 0;
    bool raised = false;
    void enterRun() override {
        VirtualClock::enterRun();
        ++runs;
        runStart = time;
    }
    void waitUntil(std::int64_t t) override {
        VirtualClock::waitUntil(t);
        tick();
    }
    void relax() override {
        VirtualClock::relax();
        tick();
    }
    void tick() {
        if (runs == run && !raised && time >= runStart + after) {
            raised = true;
            std::raise(sig);
        }
    }
};
