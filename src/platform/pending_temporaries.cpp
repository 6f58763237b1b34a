/*
 * Keeps the folder and name of up to eight temporary files in fixed slots, so that the cleanup
 * registered on each remember call can unlink them on a signal.
 */
#include "platform/pending_temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

#include "platform/signal_cleanup.h"

namespace {

constexpr int kPendingSlots = 8;
// The temporary names are short (file_replace.cpp): longer ones are not taken.
constexpr std::size_t kNameRoom = 64;

struct PendingSlot {
    std::atomic<bool> used{false};
    int folder = -1;
    char name[kNameRoom]{};
};
std::array<PendingSlot, kPendingSlots> gPending;

void removePendingTemporaries() {
    for (PendingSlot& s : gPending)
        if (s.used.load(std::memory_order_acquire)) ::unlinkat(s.folder, s.name, 0);
}

}  // namespace

bool rememberPendingTemporary(int folder, const char* name) {
    addSignalCleanup(removePendingTemporaries);
    const std::size_t length = std::strlen(name);
    // The terminator needs a byte too, so 63 characters is the longest name taken; a refused one
    // is not covered by the cleanup.
    if (length >= kNameRoom) return false;
    for (PendingSlot& s : gPending) {
        if (s.used.load(std::memory_order_relaxed)) continue;
        s.folder = folder;
        std::memcpy(s.name, name, length + 1);
        // Set last: a signal that lands before this store finds the slot free, not half filled.
        s.used.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

void forgetPendingTemporary(int folder, const char* name) {
    for (PendingSlot& s : gPending)
        if (s.used.load(std::memory_order_relaxed) && s.folder == folder && std::strcmp(name, s.name) == 0)
            s.used.store(false, std::memory_order_release);
}
