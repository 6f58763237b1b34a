#include "image_tool/signal_epilogue.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <string>

#include "image_tool/batch_log.h"
#include "platform/ending_signals.h"
#include "platform/fatal_signals.h"

namespace {

/// Async-signal-safe.
void writeAll(int fd, const char* bytes, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, bytes + done, length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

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
    /// Async-signal-safe. A log's row starts on a line of its own, after a row cut short.
    void write(bool ownLine = false) const {
        const Text* t = published_.load();
        if (!t) return;
        if (ownLine && !endsInLineBreak(t->fd)) writeAll(t->fd, "\n", 1);
        writeAll(t->fd, t->bytes, t->length);
    }

  private:
    std::array<Text, 2> buffers_{};
    std::atomic<const Text*> published_{nullptr};
};

/// The JSON object, with the two holes that the signal fills. Its text has no bound (file
/// names), so it is held in strings; the one published is never touched until the other is.
class EpilogueJson {
  public:
    void set(std::string_view beforeName, std::string_view beforeCode, std::string_view end) {
        if (beforeName.empty()) {
            published_.store(nullptr);
            return;
        }
        Pieces& p = published_.load() == &buffers_[0] ? buffers_[1] : buffers_[0];
        p.beforeName = beforeName;
        p.beforeCode = beforeCode;
        p.end = end;
        published_.store(&p);
    }
    bool empty() const { return published_.load() == nullptr; }
    /// Async-signal-safe.
    void write(int sig) const {
        const Pieces* p = published_.load();
        if (!p) return;
        writeAll(STDOUT_FILENO, p->beforeName.data(), p->beforeName.size());
        const char* name = signalName(sig);
        writeAll(STDOUT_FILENO, name, std::strlen(name));
        writeAll(STDOUT_FILENO, p->beforeCode.data(), p->beforeCode.size());
        char digits[12];
        std::size_t at = sizeof digits;
        for (int code = 128 + sig; at == sizeof digits || code > 0; code /= 10)
            digits[--at] = static_cast<char>('0' + code % 10);
        writeAll(STDOUT_FILENO, digits + at, sizeof digits - at);
        writeAll(STDOUT_FILENO, p->end.data(), p->end.size());
    }

  private:
    struct Pieces {
        std::string beforeName, beforeCode, end;
    };
    std::array<Pieces, 2> buffers_{};
    std::atomic<const Pieces*> published_{nullptr};
};

EpiloguePart gLogRow, gNote, gSummary;
EpilogueJson gJson;

void writeEpilogue(int sig) {
    // A reader of standard output or error that has gone must not turn this ending into one by
    // SIGPIPE: ignored, a write to it fails instead. Blocked (the handler's own signal), it
    // stays pending, and is the one that ends the program anyway.
    struct sigaction ignore {
    }, pipeBefore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &pipeBefore);
    gLogRow.write(true);
    gNote.write();
    gSummary.write();
    gJson.write(sig);
    sigaction(SIGPIPE, &pipeBefore, nullptr);
}

void installEpilogue() {
    const bool none = gNote.empty() && gSummary.empty() && gLogRow.empty() && gJson.empty();
    setFatalSignalEpilogue(none ? nullptr : writeEpilogue);
}

}  // namespace

void takeToolSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    holdFatalSignals();
    endWithoutCoreOnEndingSignals();
}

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

void setEpilogueJson(std::string_view beforeName, std::string_view beforeCode, std::string_view end) {
    gJson.set(beforeName, beforeCode, end);
    installEpilogue();
}
