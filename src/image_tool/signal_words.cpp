/*
 * Keeps three texts ready for a fatal signal and writes them from the signal epilogue. Each setter
 * stores its text through a pair of buffers and one atomic pointer, then installs or removes the
 * epilogue by whether any text is left. The epilogue only loads pointers and calls write(), so no
 * text is put together while a signal is being handled.
 */
#include "image_tool/signal_words.h"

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

/// One text that the handler may read at any moment: two buffers, of which the handler reads
/// the one published while the other is being filled.
class SignalText {
  public:
    void set(std::string_view text, int fd) {
        if (text.empty() || fd < 0) {
            published_.store(nullptr);
            return;
        }
        Text& t = published_.load() == &buffers_[0] ? buffers_[1] : buffers_[0];
        // A text over 2048 bytes is cut there; no terminator is stored, so length alone marks the
        // end.
        t.length = std::min(text.size(), sizeof t.bytes);
        std::memcpy(t.bytes, text.data(), t.length);
        t.fd = fd;
        // Published last, so that the bytes, length and descriptor are complete before the pointer
        // leads to them.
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
            // A short write goes on from where it stopped; an error or a zero return gives up this
            // text only.
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }

  private:
    std::array<Text, 2> buffers_{};
    std::atomic<const Text*> published_{nullptr};
};

SignalText gNote, gWords, gLogRow;

void sayLastWords() {
    gLogRow.write();
    gNote.write();
    gWords.write();
}

void update() {
    // Also takes the epilogue away again once the last of the three texts is cleared.
    setFatalSignalEpilogue(gNote.empty() && gWords.empty() && gLogRow.empty() ? nullptr : sayLastWords);
}

}  // namespace

void setSignalWords(std::string_view text) {
    gWords.set(text, STDERR_FILENO);
    update();
}

void setSignalNote(std::string_view text) {
    gNote.set(text, STDERR_FILENO);
    update();
}

void setSignalLogRow(int fd, std::string_view row) {
    gLogRow.set(row, fd);
    update();
}
