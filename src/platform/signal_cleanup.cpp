#include "platform/signal_cleanup.h"

#include <array>
#include <atomic>

namespace {
// A handful of devices at most; fixed, so that a handler never meets a table being grown.
std::array<std::atomic<SignalCleanup>, 8> gCleanups{};
}  // namespace

void addSignalCleanup(SignalCleanup cleanup) {
    for (auto& slot : gCleanups) {
        SignalCleanup expected = nullptr;
        if (slot.compare_exchange_strong(expected, cleanup) || expected == cleanup) return;
    }
}

void runSignalCleanups() {
    for (auto& slot : gCleanups)
        if (SignalCleanup c = slot.load()) c();
}
