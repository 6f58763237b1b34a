#pragma once
// The time base of a link run: a monotonic clock in nanoseconds and absolute waits on it.

#include <cstdint>

struct LinkClock {
    virtual ~LinkClock() = default;
    /// Monotonic time in nanoseconds.
    virtual std::int64_t now() = 0;
    /// Returns at or after the absolute time t.
    virtual void waitUntil(std::int64_t t) = 0;
    /// One pass of a polling loop. The real clock does nothing; a virtual clock moves on.
    virtual void relax() {}
    /// Brackets a link run: the real clock claims a processor of the run's own (waiting for
    /// one where the other transfers hold them), raises the scheduling priority and locks
    /// memory where the system permits it, and gives all of it back afterwards.
    virtual void enterRun() {}
    virtual void leaveRun() {}
    /// Keeps the processor of the runs from now until releaseProcessor, across the runs between:
    /// the runs of one write (the read before it, the write, the read-back) then wait for a
    /// processor once, here, before any of them, and no other transfer comes in between.
    virtual void holdProcessor() {}
    virtual void releaseProcessor() {}
};
