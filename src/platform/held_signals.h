#pragma once
// SIGINT, SIGTERM and SIGHUP held back from the calling thread for a scope, so that a step that
// must not be cut short runs to its end; one that came meanwhile is taken off the pending set,
// and the caller decides when to end.

#include <csignal>

class HeldSignals {
  public:
    HeldSignals();
    /// Puts back the mask of before.
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    /// The first of SIGINT, SIGTERM and SIGHUP that came while held, or 0; every one of them
    /// that came is taken. One that was blocked already before the scope is left pending.
    int take();

  private:
    sigset_t held_, before_;
};
