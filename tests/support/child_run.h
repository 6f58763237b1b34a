#pragma once
// Running part of a test in a forked child: for limits, identities and signals that must not
// touch the test program itself.

#include <functional>

enum class ChildOutcome { passed, failed, skipped, signalled };

/// The child exit status that means "cannot be tried here" (ChildOutcome::skipped).
constexpr int kChildSkip = 77;

/// Runs `body` in a child. It passes when it adds no test failure and returns; it may also end
/// itself with _exit(kChildSkip). `signal`, when given, receives the signal that ended it, and
/// `coreDumped` whether the system says it left a core file.
ChildOutcome runInChild(const std::function<void()>& body, int* signal = nullptr, bool* coreDumped = nullptr);
