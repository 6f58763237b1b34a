#pragma once
// The ending signals (ending_signals.h) held back from the calling thread for a scope, so that
// a step that must not be cut short runs to its end; one that came meanwhile is taken off the
// pending set, and the caller decides when to end. One that is ignored is left so, and so is
// one that was blocked before the scope.

#include <csignal>

class HeldSignals {
  public:
    HeldSignals();
    /// Puts back the mask of before.
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    /// The first of the held signals (in the order of kEndingSignals) that came while held, or
    /// 0; every one of them that came is taken.
    int take();

  private:
    sigset_t held_, before_;
};
