#pragma once
// Terminal input, byte by byte, to BIOS key codes (scan << 8 | character).
//
// The decoder knows the sequences of xterm and its followers (modified keys as CSI 1;m P or
// CSI n;m ~), rxvt, the Linux console, PuTTY and st, and beside them the key strings of the
// terminfo entry in use. It does no I/O and keeps no time: the caller reports when the escape
// delay has passed without another byte.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keys/key_codes.h"

/// How a terminal numbers `ESC [ n ~` above F10.
enum class FunctionKeyNumbering {
    xterm,          ///< 23 and 24 are F11 and F12; Shift, Ctrl and Alt come as a parameter.
    shiftedAsHigh,  ///< 23 to 34 are Shift-F1 to Shift-F10 (rxvt, the Linux console, PuTTY).
};

/// The numbering the terminal named by TERM uses.
FunctionKeyNumbering functionKeyNumberingFor(std::string_view term);

/// Milliseconds a lone ESC waits for the rest of a sequence: the ESCDELAY variable as ncurses
/// reads it (a non-negative number), else 25.
int escapeDelayMs(const char* escdelay);

/// A key string of a terminfo entry: the capability (kich1, kf13, ...) and what it sends.
struct EntryKeyString {
    std::string capability;
    std::string bytes;
};

/// The key capabilities of terminfo the decoder takes, the function keys in ncurses' numbering
/// (kf13-24 Shift, kf25-36 Ctrl, kf37-48 Ctrl-Shift, kf49-60 Alt, kf61-63 Alt-Shift).
const std::vector<std::string>& keyCapabilityNames();
/// The key a capability stands for, the same code the decoder gives for that key whichever
/// sequence brings it; 0 for a name that is no key capability.
Key keyOfCapability(std::string_view name);

/// How typed text beyond ASCII comes: in UTF-8, or one byte a character as a locale that is
/// not UTF-8 has it, with the character of each byte 0x80..0xFF (0 where the byte is none).
struct TextEncoding {
    bool utf8 = true;
    std::array<char32_t, 128> upperHalf{};
};

/// Alt-Esc, and the two keys the decoder gives for a lone ESC [ and ESC O.
constexpr Key kKeyAltEsc{0x0100}, kKeyAltLeftBracket{0x1A00};

class KeyDecoder {
  public:
    /// `entry`: the key strings of the terminal's entry. A string the decoder's own table
    /// knows keeps its meaning there; the others stand for the entry's key.
    explicit KeyDecoder(FunctionKeyNumbering numbering = FunctionKeyNumbering::xterm,
                        std::span<const EntryKeyString> entry = {});

    void feed(std::uint8_t byte);
    void feed(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) feed(b);
    }
    /// True while held bytes may still begin a sequence: wait `waitMs` for more, then call
    /// expire().
    bool incomplete() const { return held_ > 0 || discarding_; }
    /// How long to wait before expire(): the escape delay, or longer while the tail of a
    /// sequence that timed out is still to be dropped.
    int waitMs(int escapeDelayMs) const {
        return tail_ && escapeDelayMs < kTailDelayMs ? kTailDelayMs : escapeDelayMs;
    }
    /// The wait passed without a byte: a held ESC becomes Esc, ESC O and ESC [ become Alt-O and
    /// Alt-[, ESC ESC Alt-Esc. A sequence whose parameters had begun is dropped, and so are the
    /// bytes that complete it if they still come (a link that pauses in the middle of a key
    /// must not type its tail into a field).
    void expire();

    /// How long the tail of a timed-out sequence is waited for.
    static constexpr int kTailDelayMs = 1000;

    /// The encoding of typed text; UTF-8 unless set.
    void setTextEncoding(const TextEncoding& encoding) { encoding_ = encoding; }

    bool hasKey() const { return count_ > 0; }
    bool next(Key* key);
    /// Forgets held bytes and decoded keys.
    void clear();

  private:
    struct Scan;
    /// An entry string the decoder's table does not know: the bytes after ESC and the key.
    struct EntrySequence {
        std::string bytes;
        std::uint8_t id, mods;
    };
    Scan scan() const;
    const EntrySequence* entrySequence(std::string_view body) const;
    void push(Key key);

    FunctionKeyNumbering numbering_;
    std::vector<EntrySequence> entry_;
    TextEncoding encoding_;
    // Longer than any sequence we know; a longer one is skipped up to its final byte.
    static constexpr int kMaxHeld = 32;
    std::array<std::uint8_t, kMaxHeld> bytes_{};
    int held_ = 0;
    bool discarding_ = false;  ///< skipping to the final byte of a sequence
    bool tail_ = false;        ///< ... of one that timed out
    std::array<Key, 64> queue_{};
    int first_ = 0, count_ = 0;
};
