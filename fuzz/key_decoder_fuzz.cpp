// Any bytes from the terminal: no crash, a key with a printable character only from that very
// byte (never from the bytes of a sequence), and the decoder itself again once the delay has
// passed after garbage.
//
// Input: the first byte chooses the numbering (bit 0); each byte after it is fed, except that
// 0xFF stands for the escape delay passing (expire()) and 0xFF 0xFF feeds a 0xFF.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

std::string keyText(Key k) {
    char s[8];
    std::snprintf(s, sizeof s, "%04X", k);
    return s;
}

bool printable(Key k) {
    return charOf(k) >= 0x20 && charOf(k) <= 0x7E;
}

// The key a byte makes when nothing is held before it.
Key keyOfByte(std::uint8_t b) {
    KeyDecoder fresh;
    fresh.feed(b);
    Key k = 0;
    return fresh.next(&k) ? k : 0;
}

// Which bytes belong to an escape sequence, told from the structure of sequences alone (ESC,
// then CSI or SS3 with parameters up to a final byte, ESC and one byte for Alt, ESC ESC for Alt
// and a sequence), without the decoder's tables. A printable key must come from a byte this
// calls text, and every printable byte it calls text must give its key.
class SequenceModel {
  public:
    /// True when the byte is text: its own key, not part of a sequence.
    bool feed(std::uint8_t c) {
        switch (state_) {
            case State::text:
                if (c != kEsc) return true;
                start(State::esc, 1);
                return false;
            case State::esc:
                if (c == kEsc) return start(State::escEsc, 2), false;
                if (c == '[' || c == 'O') return introducer(c, 2), false;
                state_ = State::text;
                if (c >= 0x80) return feed(c);  // the ESC goes, the character stays
                return c == ' ';                // Alt and a byte; Alt-Space is the blank
            case State::escEsc:
                if (c == '[' || c == 'O') return introducer(c, 3), false;
                state_ = State::text;  // Alt-Esc; the byte starts afresh
                return feed(c);
            case State::introducer:
                if (csi_ && c == '[') return start(State::console, held_ + 1), false;
                return parameter(c);
            case State::parameters:
                return parameter(c);
            case State::console:
                state_ = State::text;
                if (isFinal(c)) return false;
                return feed(c);
            case State::discarding:
                if (c >= 0x20 && c <= 0x3F && c != '$') return false;
                state_ = State::text;
                if (isFinal(c) || c == '$') return false;
                return feed(c);
        }
        return true;
    }
    /// The escape delay passed: a sequence whose parameters began has its tail dropped.
    void expire() {
        state_ = state_ == State::parameters || state_ == State::console ? State::discarding : State::text;
    }

  private:
    static constexpr std::uint8_t kEsc = 0x1B;
    static constexpr int kMaxHeld = 32;  // the decoder skips a longer sequence to its end
    enum class State { text, esc, escEsc, introducer, parameters, console, discarding };
    static bool isFinal(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }

    void start(State s, int held) {
        state_ = s;
        held_ = held;
    }
    void introducer(std::uint8_t c, int held) {
        start(State::introducer, held);
        csi_ = c == '[';
    }
    bool parameter(std::uint8_t c) {
        if ((csi_ && c == '$') || isFinal(c)) {
            state_ = State::text;
            return false;
        }
        if (c >= 0x20 && c <= 0x3F) {
            ++held_;
            state_ = held_ == kMaxHeld ? State::discarding : State::parameters;
            return false;
        }
        state_ = State::text;  // broken off: the sequence goes, the byte starts afresh
        return feed(c);
    }

    State state_ = State::text;
    int held_ = 0;
    bool csi_ = false;
};

struct KnownKey {
    std::string_view bytes;
    Key key;
};
// Keys that mean the same under both numberings.
constexpr KnownKey kKnownKeys[] = {
    {"\x1b[A", kKeyUp},    {"\x1bOP", kKeyF1},         {"\x1b[1;5P", kKeyCtrlF1},
    {"\x1b[21~", kKeyF10}, {"\x1b\x1bOQ", kKeyAltF2},  {"\x1b[3~", kKeyDel},
    {"\x1b[[A", kKeyF1},   {"\x1b[15;5~", kKeyCtrlF5}, {"\x1bz", kKeyAltZ},
};

void checkRecovery(const KeyDecoder& afterGarbage) {
    for (const KnownKey& known : kKnownKeys) {
        KeyDecoder d = afterGarbage;
        for (char c : known.bytes) d.feed(static_cast<std::uint8_t>(c));
        Key k = 0;
        FUZZ_CHECK(d.next(&k), "no key for " + keyText(known.key));
        FUZZ_CHECK(k == known.key, keyText(k) + " instead of " + keyText(known.key));
        FUZZ_CHECK(!d.next(&k), "a second key " + keyText(k));
        FUZZ_CHECK(!d.incomplete());
    }
    // A plain letter needs the longer wait too: right after the delay it may still be the tail
    // of a sequence cut by it.
    KeyDecoder d = afterGarbage;
    d.expire();
    d.feed('x');
    Key k = 0;
    FUZZ_CHECK(d.next(&k) && k == keyOfByte('x'), "x after the tail wait");
    FUZZ_CHECK(!d.next(&k));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::vector<std::string> seeds;
    // Sequences from the decoder's tests, under both numberings.
    for (const char* s : {"\x1b[1;2P",
                          "\x1b[1;5P",
                          "\x1b[15;5~",
                          "\x1b[21;3~",
                          "\x1bO5P",
                          "\x1bO1;5R",
                          "\x1bOP",
                          "\x1b[15~",
                          "\x1b[[A",
                          "\x1bOT",
                          "\x1b[24;5~",
                          "\x1b[23~",
                          "\x1b[11^",
                          "\x1b[11$",
                          "\x1b[34$",
                          "\x1b\x1b[11~",
                          "\x1b[A\x1bOD\x1b[2~\x1b[H\x1b[1;5A\x1b[a\x1bOc\x1b[Z",
                          "\x1b\x1bOP",
                          "\x1bzaF1=\x7f\r\t\x01",
                          "\x1b\xff\x1b\x1b\xff\x1bO\xff\x1b[\xff",
                          "\x1b[1;5\xff\xffP",
                          "\x1b[15;\xff~\xff\xff~",
                          "\x1b[200~x\x1b[?1;2cq\x1b[<0;12;5Mq",
                          "\x1b[11111111111111111111111111111111111111111;5~q",
                          "\x1b[1;\x1bOP\x1b[1\rq\x1b[[\x01q",
                          "x\xc3\xa4y\xe2\x96\x91\xf0\x9f\x98\x80\xc0\xae\xed\xa0\x80",
                          "\x1b\xc3\xa9\xe2\x96\xff",
                          "Map1 ~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./"}) {
        seeds.push_back(std::string(1, '\0') + s);
        seeds.push_back(std::string(1, '\1') + s);
    }
    writeSeedsIfAsked(*argc, *argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto numbering = data[0] & 1 ? FunctionKeyNumbering::shiftedAsHigh : FunctionKeyNumbering::xterm;
    KeyDecoder d(numbering);
    SequenceModel model;
    Key k = 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF && !(i + 1 < size && data[i + 1] == 0xFF)) {
            d.expire();
            model.expire();
            while (d.next(&k)) FUZZ_CHECK(!printable(k), "the delay made the printable key " + keyText(k));
            continue;
        }
        if (data[i] == 0xFF) ++i;
        const std::uint8_t b = data[i];
        d.feed(b);
        const bool text = model.feed(b);
        const std::string at = "byte " + std::to_string(i) + " (" + keyText(b) + ")";
        int printables = 0;
        while (d.next(&k)) {
            FUZZ_CHECK(k != 0, "key code 0");
            if (!printable(k)) continue;
            ++printables;
            FUZZ_CHECK(text, at + " of a sequence made the printable key " + keyText(k));
            FUZZ_CHECK(k == keyOfByte(b), at + " made the printable key " + keyText(k));
        }
        FUZZ_CHECK(printables <= 1, at + " made several printable keys");
        if (text && printable(keyOfByte(b))) FUZZ_CHECK(printables == 1, at + " was lost");
    }
    d.expire();
    while (d.next(&k)) FUZZ_CHECK(!printable(k), "the delay made the printable key " + keyText(k));
    checkRecovery(d);
    return 0;
}
