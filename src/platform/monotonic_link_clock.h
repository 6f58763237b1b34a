#pragma once
// The link's time base on CLOCK_MONOTONIC, busy-waiting on absolute times.

#include <sched.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/link_clock.h"
#include "platform/processor_claims.h"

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
    /// The kernel parks a real-time thread that has held one processor for about a second
    /// (50 ms in every second). Its account is kept per processor, so after `moveAfter`
    /// on one processor the run moves to the next one it may use, in the first wait that
    /// has `moveRoom` left (a move takes up to about 0.2 ms).
    std::int64_t moveAfter = 400'000'000;
    std::int64_t moveRoom = 250'000;
    /// Where the run cannot move (one processor, or no wait with room), after
    /// `maxRealTimeSpin` it goes on at normal priority for `normalRest`, then at real-time
    /// priority again: better a short rest, when other programs may cut in, than being parked
    /// in the middle of a budget.
    std::int64_t maxRealTimeSpin = 880'000'000;
    std::int64_t normalRest = 150'000'000;
    /// Each run first claims a processor of its own among the transfers on this machine, in
    /// `claimFolder` (empty: ProcessorClaims::systemFolder()), pins itself to it and moves only
    /// to processors no other transfer holds. Where every processor it may use but one is held,
    /// it waits, looking again every `claimPoll`, and tells `onProcessorWait` once how many
    /// transfers are running. Where no claim can be made it runs as if alone on the machine.
    bool claimProcessor = true;
    std::string claimFolder{};
    std::int64_t claimPoll = 50'000'000;
    std::function<void(int running)> onProcessorWait{};
};

/// The longest time between two looks at the clock in a run, its own sleeps aside: how long
/// the link was kept from polling (by the scheduler, an interrupt, a move, a page fault).
struct LinkClockStall {
    std::int64_t length = 0;
    std::int64_t at = 0;    ///< when it began, from the start of the run
    bool realTime = false;  ///< whether the run had real-time priority then
};

class MonotonicLinkClock : public LinkClock {
  public:
    explicit MonotonicLinkClock(LinkClockOptions options = {}) : options_(std::move(options)) {}

    std::int64_t now() override;
    void waitUntil(std::int64_t t) override;
    void relax() override;
    void enterRun() override;
    void leaveRun() override;
    void holdProcessor() override;
    void releaseProcessor() override;

    /// What the last enterRun obtained, for measurements.
    bool realTimeGranted() const { return lastRealTime_; }
    bool memoryLocked() const { return lastLocked_; }
    /// Rests at normal priority, and moves to another processor, in the runs so far.
    int stepDowns() const { return stepDowns_; }
    int moves() const { return moves_; }
    /// How long the last enterRun waited for a free processor, and the one it claimed (-1: none).
    std::int64_t processorWait() const { return processorWait_; }
    int claimedProcessor() const { return claimed_; }
    /// The longest stall since the last call.
    LinkClockStall takeLongestStall();

  private:
    bool raise();
    void lower();
    void moveToNextProcessor();
    void moveToFreeProcessor();
    void claimProcessor();
    void claimOwnProcessor();
    void giveBackProcessor();
    bool pinTo(int processor);

    LinkClockOptions options_;
    bool inRun_ = false;
    bool realTimeGranted_ = false;  ///< real-time priority was obtained for this run
    bool raised_ = false;           ///< and is in force now
    bool memoryLocked_ = false;
    bool canMove_ = false;         ///< the run may use more than one processor
    bool moved_ = false;           ///< and is pinned to one of them now
    bool haveProcessors_ = false;  ///< savedProcessors_ holds the processors the program may use
    bool holding_ = false;         ///< the claim outlasts the run, until releaseProcessor
    bool lastRealTime_ = false, lastLocked_ = false;
    int savedPolicy_ = 0;
    int savedPriority_ = 0;
    unsigned long savedSlack_ = 0;
    cpu_set_t savedProcessors_{};
    std::unique_ptr<ProcessorClaims> claims_;
    cpu_set_t pool_{};  ///< the processors of savedProcessors_ that can be claimed
    int claimed_ = -1;  ///< the processor this run holds
    std::int64_t processorWait_ = 0;
    std::int64_t moveTryAfter_ = 0;  ///< no free processor to move to was found before this
    std::int64_t runStart_ = 0;
    std::int64_t spinSince_ = 0;  ///< end of the last sleep, move or rest
    std::int64_t loweredAt_ = 0;  ///< start of the rest at normal priority
    std::int64_t lastLook_ = 0;   ///< the last reading of the clock in this run
    LinkClockStall longest_;
    unsigned passes_ = 0;
    int stepDowns_ = 0;
    int moves_ = 0;
};
