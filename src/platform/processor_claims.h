#pragma once
// The processors that the link transfers on this machine hold, those of both programs and of
// every user: a lock (flock) on a small file per processor in one folder they all share. The
// kernel drops a lock when its process ends, however it ends, so a claim never outlives its
// transfer. Nothing is ever written to a claim file; a name that is not a plain file of its own
// (a symbolic link, a hard link, a device, a folder) is never followed nor used.

#include <sched.h>

#include <array>
#include <string>

class ProcessorClaims {
  public:
    /// The folder every user shares: /run/lock where it passes the check below, else /tmp.
    static std::string systemFolder();

    /// Claims in `folder`. The folder must be owned by root or by this user, and others may
    /// write to it only where it is sticky (so that nobody replaces a claim file made by
    /// someone else); otherwise no claim can be made (usable() is false).
    explicit ProcessorClaims(const std::string& folder);
    /// Closes every claim file, which drops the claims still held.
    ~ProcessorClaims();
    ProcessorClaims(const ProcessorClaims&) = delete;
    ProcessorClaims& operator=(const ProcessorClaims&) = delete;

    bool usable() const { return gate_ >= 0; }

    /// The processors of `allowed` whose claim files can be used; opens them, so that later
    /// claims make no other call than the lock itself.
    cpu_set_t claimable(const cpu_set_t& allowed);

    struct Admission {
        int processor = -1;  ///< the processor claimed, -1 when none
        int held = 0;        ///< processors of the pool that other transfers hold
    };
    /// One transfer at a time through the folder's gate: the processors of `pool` that other
    /// transfers hold and, when they are fewer than `limit`, a claim on the first free one at
    /// or after `from` in the order of numbers (so that transfers started on different
    /// processors spread over them, rather than all on the lowest free one).
    Admission admit(const cpu_set_t& pool, int limit, int from = 0);

    /// Claims a processor of `pool` that no transfer holds, the first after `after` in the
    /// order of numbers, without waiting for anything; -1 when every one is held.
    int claimNext(const cpu_set_t& pool, int after);
    /// Gives up the claim on `processor` (one this object holds).
    void release(int processor);

  private:
    /// The open claim file of `processor`; -1 where it cannot be used.
    int fileOf(int processor);
    bool tryLock(int processor);

    int folder_ = -1;
    int gate_ = -1;
    /// Per processor: an open claim file, kUnopened, or kUnusable.
    std::array<int, CPU_SETSIZE> files_{};
    std::array<bool, CPU_SETSIZE> held_{};
};
