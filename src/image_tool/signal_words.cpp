#include "image_tool/signal_words.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

#include "platform/fatal_signals.h"

namespace {

// Two buffers: the handler reads the one published while the other is being filled.
struct Words {
    char text[2048];
    std::size_t length;
};
std::array<Words, 2> gWords{};
std::atomic<const Words*> gPublished{nullptr};

void sayWords() {
    const Words* w = gPublished.load();
    if (!w) return;
    std::size_t done = 0;
    while (done < w->length) {
        const ssize_t n = ::write(STDERR_FILENO, w->text + done, w->length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

void setSignalWords(std::string_view text) {
    if (text.empty()) {
        gPublished.store(nullptr);
        setFatalSignalEpilogue(nullptr);
        return;
    }
    Words& w = gPublished.load() == &gWords[0] ? gWords[1] : gWords[0];
    w.length = std::min(text.size(), sizeof w.text);
    std::memcpy(w.text, text.data(), w.length);
    gPublished.store(&w);
    setFatalSignalEpilogue(sayWords);
}
