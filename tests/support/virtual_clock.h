#pragma once
// A link clock in virtual time: waits jump to their end, each pass of a polling loop moves
// time on by a fixed step.

#include <algorithm>
#include <cstdint>

#include "platform/link_clock.h"

struct VirtualClock : LinkClock {
    std::int64_t time = 0;
    std::int64_t pollStep = 500;  ///< ns per pass of a polling loop
    int runsEntered = 0, runsLeft = 0;

    std::int64_t now() override { return time; }
    void waitUntil(std::int64_t t) override { time = std::max(time, t); }
    void relax() override { time += pollStep; }
    void enterRun() override { ++runsEntered; }
    void leaveRun() override { ++runsLeft; }
};
