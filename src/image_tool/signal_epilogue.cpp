#include "image_tool/signal_epilogue.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "platform/fatal_signals.h"

namespace {

struct Text {
    char bytes[2048];
    std::size_t length;
    int fd;
};

/// One part of the epilogue, which the handler may read at any moment: two buffers, of which
/// the handler reads the one published while the other is being filled.
class EpiloguePart {
  public:
    void set(std::string_view text, int fd) {
        if (text.empty() || fd < 0) {
            published_.store(nullptr);
            return;
        }
        Text& t = published_.load() == &buffers_[0] ? buffers_[1] : buffers_[0];
        t.length = std::min(text.size(), sizeof t.bytes);
        std::memcpy(t.bytes, text.data(), t.length);
        t.fd = fd;
        published_.store(&t);
    }
    bool empty() const { return published_.load() == nullptr; }
    /// Async-signal-safe.
    void write() const {
        const Text* t = published_.load();
        if (!t) return;
        std::size_t done = 0;
        while (done < t->length) {
            const ssize_t n = ::write(t->fd, t->bytes + done, t->length - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }

  private:
    std::array<Text, 2> buffers_{};
    std::atomic<const Text*> published_{nullptr};
};

EpiloguePart gLogRow, gNote, gSummary;

void writeEpilogue() {
    gLogRow.write();
    gNote.write();
    gSummary.write();
}

void installEpilogue() {
    setFatalSignalEpilogue(gNote.empty() && gSummary.empty() && gLogRow.empty() ? nullptr : writeEpilogue);
}

}  // namespace

void setEpilogueSummary(std::string_view text) {
    gSummary.set(text, STDERR_FILENO);
    installEpilogue();
}

void setEpilogueNote(std::string_view text) {
    gNote.set(text, STDERR_FILENO);
    installEpilogue();
}

void setEpilogueLogRow(int fd, std::string_view row) {
    gLogRow.set(row, fd);
    installEpilogue();
}
