/*
 * Feeds terminal input bytes to KeyDecoder and compares the keys that come out with tables of
 * expected codes. Bytes go in through feed(), finished keys wait until next() takes them, and
 * expire() stands for the passing of the escape delay, so the tests need no clock. Most tables run
 * through decode(), which does these three steps on a fresh decoder; tests that look at the state
 * between the steps, or set up the decoder differently, drive it by hand. The last tests check the
 * free functions that name capability keys, pick a numbering from the terminal name and read the
 * delay.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Turns the keys into text so that a failed comparison prints both lists in the notation of the
// tables: 0x324D and 0x1E61 give "324D 1E61 ". The blank after the last code stays, which does no
// harm as both sides get it.
std::string hex(const std::vector<Key>& keys) {
    std::string s;
    // Room for four digits, the blank and the terminator, as a 16-bit code needs.
    char buf[8];
    for (Key k : keys) {
        std::snprintf(buf, sizeof buf, "%04X ", k);
        s += buf;
    }
    // An empty list gets a visible word, so a dropped sequence does not show up as an empty string
    // in the failure message.
    return s.empty() ? "(none)" : s;
}

// Feeds the bytes one at a time, then lets the escape delay pass.
std::vector<Key> decode(std::string_view bytes,
                        FunctionKeyNumbering numbering = FunctionKeyNumbering::xterm) {
    KeyDecoder d(numbering);
    // Where char is signed, a byte such as 0xC3 is negative; the cast brings it back to 195.
    for (char c : bytes) d.feed(static_cast<std::uint8_t>(c));
    // One call only: it settles a lone ESC or an Alt key, but after a sequence cut further on the
    // decoder may still be waiting for the tail. No key comes of that, so the result is complete.
    d.expire();
    std::vector<Key> keys;
    // next() fills k and returns true as long as a key is queued; k holds no value before that.
    for (Key k; d.next(&k);) keys.push_back(k);
    return keys;
}

// One row of a table. The bytes are a view and not a C string because input may hold a NUL, as
// Ctrl-space does; its length must then be given, since the view of a plain literal would stop at
// the NUL and be empty.
struct Case {
    const char* label;
    std::string_view bytes;
    std::vector<Key> keys;
};

// Compares the whole list, so a surplus key fails as well as a missing or wrong one.
void expectDecodes(const Case& c, FunctionKeyNumbering numbering = FunctionKeyNumbering::xterm) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(hex(decode(c.bytes, numbering)), hex(c.keys));
}

}  // namespace

TEST(KeyDecoder, GivesCharactersTheirUsLayoutScanCodes) {
    // The high byte of a code is the scan code of the key and the low byte its character. So "1"
    // is 0x0231 and "!" 0x0221: one key, scan code 02, with two characters. A shifted character
    // therefore differs from its plain one in the low byte alone.
    static const Case kCases[] = {
        {"f", "f", {0x2166}},
        {"F", "F", {0x2146}},
        {"1", "1", {0x0231}},
        {"0", "0", {0x0B30}},
        {"blank", " ", {0x3920}},
        {"plus", "+", {0x0D2B}},
        {"minus", "-", {0x0C2D}},
        {"equals", "=", {0x0D3D}},
        {"q", "q", {0x1071}},
        {"p", "p", {0x1970}},
        {"a", "a", {0x1E61}},
        {"l", "l", {0x266C}},
        {"z", "z", {0x2C7A}},
        {"m", "m", {0x326D}},
        {"Z", "Z", {0x2C5A}},
        {"exclamation", "!", {0x0221}},
        {"at", "@", {0x0340}},
        {"asterisk", "*", {0x092A}},
        {"parenthesis", ")", {0x0B29}},
        {"underscore", "_", {0x0C5F}},
        {"brackets", "[}", {0x1A5B, 0x1B7D}},
        {"semicolon", ";", {0x273B}},
        {"colon", ":", {0x273A}},
        {"quotes", "'\"", {0x2827, 0x2822}},
        {"backquote", "`", {0x2960}},
        {"tilde", "~", {0x297E}},
        {"backslash", "\\", {0x2B5C}},
        {"bar", "|", {0x2B7C}},
        {"comma", ",", {0x332C}},
        {"less", "<", {0x333C}},
        {"period", ".", {0x342E}},
        {"slash", "/", {0x352F}},
        {"question", "?", {0x353F}},
        {"a word", "Map1", {0x324D, 0x1E61, 0x1970, 0x0231}},
    };
    for (const Case& c : kCases) expectDecodes(c);
}

TEST(KeyDecoder, DecodesControlKeys) {
    // A control character keeps the scan code of its letter: Ctrl-A is 1E from the A key and 01 as
    // the character. Bytes that have a key of their own go to that key instead, so 0x08 is
    // Backspace and not a code for Ctrl-H. The lone escape comes out only because decode() lets
    // the delay pass.
    static const Case kCases[] = {
        {"carriage return", "\r", {kKeyEnter}},
        {"line feed", "\n", {kKeyEnter}},
        {"tab", "\t", {kKeyTab}},
        {"delete as backspace", "\x7f", {kKeyBackspace}},
        {"Ctrl-H as backspace", "\b", {kKeyBackspace}},
        {"Ctrl-A", "\x01", {0x1E01}},
        {"Ctrl-C", "\x03", {0x2E03}},
        {"Ctrl-Z", "\x1a", {0x2C1A}},
        {"Ctrl-space", std::string_view("\0", 1), {0x0300}},
        {"lone escape", "\x1b", {kKeyEsc}},
    };
    for (const Case& c : kCases) expectDecodes(c);
}

TEST(KeyDecoder, DecodesXtermModifiedFunctionKeys) {
    // The digit after the semicolon is 1 plus the sum of Shift 1, Alt 2 and Ctrl 4. There is one
    // code per key and modifier, so combinations fall to the stronger one: Ctrl before Alt before
    // Shift. Digit 7 is 1 + 2 + 4, Ctrl with Alt, and gives the Ctrl code; 4 is 1 + 1 + 2 and
    // gives Alt.
    static const Case kCases[] = {
        {"Shift-F1", "\x1b[1;2P", {0x5400}},
        {"Alt-F1", "\x1b[1;3P", {kKeyAltF1}},
        {"Ctrl-F1", "\x1b[1;5P", {kKeyCtrlF1}},
        {"Ctrl-F2", "\x1b[1;5Q", {kKeyCtrlF2}},
        {"Ctrl-F3", "\x1b[1;5R", {kKeyCtrlF3}},
        {"Ctrl-F4", "\x1b[1;5S", {kKeyCtrlF4}},
        {"Ctrl-F5", "\x1b[15;5~", {kKeyCtrlF5}},
        {"Ctrl-F6", "\x1b[17;5~", {kKeyCtrlF6}},
        {"Ctrl-F10", "\x1b[21;5~", {kKeyCtrlF10}},
        {"Shift-F10", "\x1b[21;2~", {kKeyShiftF10}},
        {"Alt-F10", "\x1b[21;3~", {kKeyAltF10}},
        {"Shift-Alt-F2 is Alt", "\x1b[1;4Q", {kKeyAltF2}},
        {"Ctrl-Shift-F3 is Ctrl", "\x1b[1;6R", {kKeyCtrlF3}},
        {"Ctrl-Alt-F4 is Ctrl", "\x1b[1;7S", {kKeyCtrlF4}},
        {"older SS3 form", "\x1bO5P", {kKeyCtrlF1}},
        {"older SS3 Alt", "\x1bO3Q", {kKeyAltF2}},
        {"older VTE SS3 with parameters", "\x1bO1;5R", {kKeyCtrlF3}},
        {"older VTE Shift-F4", "\x1bO1;2S", {0x5700}},
        {"F1 as tilde with modifier", "\x1b[11;5~", {kKeyCtrlF1}},
    };
    for (const Case& c : kCases) expectDecodes(c);

    // Every key with every modifier digit, in the forms xterm sends.
    static const char* const kForms[10] = {"[1;_P",  "[1;_Q",  "[1;_R",  "[1;_S",  "[15;_~",
                                           "[17;_~", "[18;_~", "[19;_~", "[20;_~", "[21;_~"};
    // Ties a digit to the entry of base[] below that its key must come from.
    struct Modifier {
        char digit;
        int column;  // 0 Shift, 1 Ctrl, 2 Alt
    };
    static const Modifier kModifiers[] = {{'2', 0}, {'3', 2}, {'4', 2}, {'5', 1},
                                          {'6', 1}, {'7', 1}, {'8', 1}};
    // The forms stand in the order F1 to F10, so f is also the distance from F1 in each run of ten
    // codes.
    for (int f = 0; f < 10; ++f) {
        for (const Modifier& m : kModifiers) {
            std::string seq = std::string("\x1b") + kForms[f];
            // The underscore marks the place of the digit: "[15;_~" with '5' becomes ESC [15;5~.
            seq[seq.find('_')] = m.digit;
            SCOPED_TRACE("F" + std::to_string(f + 1) + " modifier " + m.digit);
            const Key base[3] = {0x5400, 0x5E00, 0x6800};
            // The scan code rises by one per key, and it sits in the high byte, hence the shift by
            // 8. Ctrl-F5 has f = 4: 0x5E00 + 0x0400 = 0x6200.
            EXPECT_EQ(hex(decode(seq)), hex({static_cast<Key>(base[m.column] + (f << 8))}));
        }
    }
}

TEST(KeyDecoder, DecodesPlainFunctionKeysOfEveryTerminal) {
    // Three ways to count appear here: numbers before a tilde, which skip 16 between F5 and F6;
    // letters P to Y after ESC O for F1 to F10; and A to E after ESC [[ for F1 to F5. F11 and F12
    // lie at 0x8500 and 0x8600, apart from the run of the first ten, and so do their modified
    // forms.
    static const Case kCases[] = {
        {"xterm F1", "\x1bOP", {kKeyF1}},
        {"xterm F4", "\x1bOS", {kKeyF4}},
        {"xterm F5", "\x1b[15~", {kKeyF5}},
        {"xterm F6", "\x1b[17~", {kKeyF6}},
        {"xterm F9", "\x1b[20~", {kKeyF9}},
        {"xterm F10", "\x1b[21~", {kKeyF10}},
        {"rxvt F1", "\x1b[11~", {kKeyF1}},
        {"rxvt F4", "\x1b[14~", {kKeyF4}},
        {"Linux console F1", "\x1b[[A", {kKeyF1}},
        {"Linux console F5", "\x1b[[E", {kKeyF5}},
        {"PuTTY VT100+ F5", "\x1bOT", {kKeyF5}},
        {"PuTTY VT100+ F10", "\x1bOY", {kKeyF10}},
        {"F11", "\x1b[23~", {0x8500}},
        {"F12", "\x1b[24~", {0x8600}},
        {"Ctrl-F12", "\x1b[24;5~", {0x8A00}},
    };
    for (const Case& c : kCases) expectDecodes(c);
}

TEST(KeyDecoder, DecodesRxvtLinuxAndPuttyShiftedFunctionKeys) {
    // Under shiftedAsHigh, 23 and up mean Shift-F1 and up: 25 is Shift-F3, 34 is Shift-F10. A
    // final ^ adds Ctrl and a final $ adds Shift, so 23^ is Shift-F1 with Ctrl and gives Ctrl-F1.
    // An explicit modifier turns the number back into a plain key: 23;5 is Ctrl-F11 even here.
    static const Case kCases[] = {
        {"Shift-F1", "\x1b[23~", {kKeyShiftF1}},
        {"Shift-F2", "\x1b[24~", {0x5500}},
        {"Shift-F3", "\x1b[25~", {0x5600}},
        {"Shift-F5", "\x1b[28~", {0x5800}},
        {"Shift-F10", "\x1b[34~", {kKeyShiftF10}},
        {"rxvt Ctrl-F1", "\x1b[11^", {kKeyCtrlF1}},
        {"rxvt Ctrl-F10", "\x1b[21^", {kKeyCtrlF10}},
        {"rxvt Ctrl-Shift-F1 is Ctrl", "\x1b[23^", {kKeyCtrlF1}},
        {"rxvt Shift-F1 by suffix", "\x1b[11$", {kKeyShiftF1}},
        {"rxvt F11 with Ctrl", "\x1b[23;5~", {0x8900}},
        {"Alt by escape", "\x1b\x1b[11~", {kKeyAltF1}},
        {"Linux console Alt-F2", "\x1b\x1b[[B", {kKeyAltF2}},
    };
    for (const Case& c : kCases) expectDecodes(c, FunctionKeyNumbering::shiftedAsHigh);

    // The same numbers on an xterm: 23 and 24 are F11 and F12, the others still Shift.
    static const Case kXterm[] = {
        {"F11", "\x1b[23~", {0x8500}},
        {"Shift-F3 from PuTTY", "\x1b[25~", {0x5600}},
        {"Shift-F10 from PuTTY", "\x1b[34~", {kKeyShiftF10}},
    };
    // The numbering thus decides only what 23 and 24 mean in these rows; 25 and 34 give the same
    // keys under both.
    for (const Case& c : kXterm) expectDecodes(c, FunctionKeyNumbering::xterm);
}

TEST(KeyDecoder, DecodesCursorAndEditingKeys) {
    // Shift has no code of its own for these keys and gives the plain one, while Ctrl and Alt have
    // theirs. Number and final byte must be read together: 4~ is End but 4h is Insert, and 2~ is
    // Insert but 2K is Delete. Parameters count too, since ESC [P alone is Delete whereas ESC
    // [1;5P is Ctrl-F1.
    static const Case kCases[] = {
        {"up", "\x1b[A", {kKeyUp}},
        {"down", "\x1b[B", {kKeyDown}},
        {"right", "\x1b[C", {kKeyRight}},
        {"left", "\x1b[D", {kKeyLeft}},
        {"application up", "\x1bOA", {kKeyUp}},
        {"application left", "\x1bOD", {kKeyLeft}},
        {"insert", "\x1b[2~", {kKeyIns}},
        {"delete", "\x1b[3~", {kKeyDel}},
        {"home CSI H", "\x1b[H", {kKeyHome}},
        {"end CSI F", "\x1b[F", {kKeyEnd}},
        {"home 1~", "\x1b[1~", {kKeyHome}},
        {"end 4~", "\x1b[4~", {kKeyEnd}},
        {"home SS3 H", "\x1bOH", {kKeyHome}},
        {"end SS3 F", "\x1bOF", {kKeyEnd}},
        {"rxvt home 7~", "\x1b[7~", {kKeyHome}},
        {"rxvt end 8~", "\x1b[8~", {kKeyEnd}},
        {"page up", "\x1b[5~", {kKeyPgUp}},
        {"page down", "\x1b[6~", {kKeyPgDn}},
        {"Shift-up is up", "\x1b[1;2A", {kKeyUp}},
        {"Ctrl-up", "\x1b[1;5A", {0x8D00}},
        {"Ctrl-left", "\x1b[1;5D", {0x7300}},
        {"Alt-down", "\x1b[1;3B", {0xA000}},
        {"Ctrl-home", "\x1b[1;5H", {0x7700}},
        {"Ctrl-page-down", "\x1b[6;5~", {0x7600}},
        {"Shift-insert is insert", "\x1b[2;2~", {kKeyIns}},
        {"Alt-delete", "\x1b[3;3~", {0xA300}},
        {"rxvt Shift-up", "\x1b[a", {kKeyUp}},
        {"rxvt Ctrl-right", "\x1bOc", {0x7400}},
        {"rxvt Ctrl-delete", "\x1b[3^", {0x9300}},
        {"Alt-up by escape", "\x1b\x1b[A", {0x9800}},
        {"back-tab", "\x1b[Z", {0x0F00}},
        {"Linux console home and end", "\x1b[1~\x1b[4~", {kKeyHome, kKeyEnd}},
        {"st insert, keypad in local mode", "\x1b[4h", {kKeyIns}},
        {"st delete, keypad in local mode", "\x1b[P", {kKeyDel}},
        {"st Shift-insert", "\x1b[4l", {kKeyIns}},
        {"st Shift-delete", "\x1b[2K", {kKeyDel}},
        {"st Ctrl-insert", "\x1b[L", {0x9200}},
        {"st Ctrl-delete", "\x1b[M", {0x9300}},
    };
    for (const Case& c : kCases) expectDecodes(c);
}

// The extra ESC acts as an Alt modifier on whatever sequence follows, and combines by the same
// precedence as the digits: with Shift it gives Alt, with Ctrl it stays Ctrl. Esc and F5 make
// 0x6C00, which is Alt-F1 at 0x6800 plus four keys.
TEST(KeyDecoder, TakesEscapeBeforeAFunctionKeyAsItsAltForm) {
    // Esc typed before the key reaches the Alt hot keys where the desktop keeps Alt-Fn.
    static const Case kCases[] = {
        {"Esc F1, SS3", "\x1b\x1bOP", {kKeyAltF1}},
        {"Esc F2, SS3", "\x1b\x1bOQ", {kKeyAltF2}},
        {"Esc F3, SS3", "\x1b\x1bOR", {kKeyAltF3}},
        {"Esc F5, tilde", "\x1b\x1b[15~", {0x6C00}},
        {"Esc F10 is Alt-F10, not F10", "\x1b\x1b[21~", {kKeyAltF10}},
        {"Esc Linux console F1", "\x1b\x1b[[A", {kKeyAltF1}},
        {"Esc PuTTY VT100+ F6", "\x1b\x1bOU", {0x6D00}},
        {"Esc Ctrl-F1 stays Ctrl", "\x1b\x1b[1;5P", {kKeyCtrlF1}},
        {"Esc Shift-F1 is Alt", "\x1b\x1b[1;2P", {kKeyAltF1}},
    };
    for (const Case& c : kCases) expectDecodes(c);
}

TEST(KeyDecoder, DecodesAltLettersAndDigits) {
    // Alt keys have a zero low byte, so upper and lower case give the same code. Some literals are
    // split because a hex escape takes in every hex digit after it: "\x1bf" would be read as one
    // number, not ESC and f. The digits run from 0x7800 for 1 to 0x8100 for 0, which comes last as
    // on the keyboard.
    static const Case kCases[] = {
        {"Alt-Z", "\x1bz", {kKeyAltZ}},
        {"Alt-F",
         "\x1b"
         "f",
         {kKeyAltF}},
        {"Alt-Shift-F is Alt-F",
         "\x1b"
         "F",
         {kKeyAltF}},
        {"Alt-S", "\x1bs", {kKeyAltS}},
        {"Alt-P", "\x1bp", {kKeyAltP}},
        {"Alt-1",
         "\x1b"
         "1",
         {0x7800}},
        {"Alt-9",
         "\x1b"
         "9",
         {0x8000}},
        {"Alt-0",
         "\x1b"
         "0",
         {0x8100}},
        {"Alt-minus", "\x1b-", {0x8200}},
        {"Alt-equals", "\x1b=", {0x8300}},
        {"Alt-backspace", "\x1b\x7f", {0x0E00}},
        {"Alt-Enter", "\x1b\r", {0x1C00}},
        {"Alt-Tab", "\x1b\t", {0xA500}},
        {"Alt-Ctrl-A has no code",
         "\x1b\x01"
         "a",
         {0x1E61}},
        {"Alt-letter then a letter", "\x1bza", {kKeyAltZ, 0x1E61}},
    };
    for (const Case& c : kCases) expectDecodes(c);
}

TEST(KeyDecoder, HoldsALoneEscapeUntilTheDelayPasses) {
    KeyDecoder d;
    Key k = 0;
    d.feed(0x1B);
    EXPECT_TRUE(d.incomplete());
    // Until the delay is over ESC may still open a sequence or an Alt key, so no key may be given
    // out yet.
    EXPECT_FALSE(d.next(&k));
    d.expire();
    EXPECT_FALSE(d.incomplete());
    ASSERT_TRUE(d.next(&k));
    EXPECT_EQ(k, kKeyEsc);

    // Cut off by the delay, the openers of sequences are Alt keys of their own.
    static const Case kCases[] = {
        {"escape twice", "\x1b\x1b", {kKeyAltEsc}},
        {"escape O", "\x1bO", {kKeyAltO}},
        {"escape bracket", "\x1b[", {kKeyAltLeftBracket}},
        {"escape then Alt-Esc", "\x1b\x1b\x1b", {kKeyAltEsc, kKeyEsc}},
        {"escape twice and a letter", "\x1b\x1bq", {kKeyAltEsc, 0x1071}},
    };
    // ESC ESC pairs up from the left. Three of them are Alt-Esc and a lone ESC that the delay
    // turns into Esc; ESC ESC q is Alt-Esc and then a plain q, not Esc and Alt-Q.
    for (const Case& c : kCases) expectDecodes(c);
}

TEST(KeyDecoder, KeepsAPartialSequenceAcrossFeeds) {
    KeyDecoder d;
    Key k = 0;
    for (char c : std::string_view("\x1b[1;5")) d.feed(static_cast<std::uint8_t>(c));
    EXPECT_TRUE(d.incomplete());
    // hasKey() looks without taking, so it can be asked before the sequence is finished.
    EXPECT_FALSE(d.hasKey());
    // The rest arrives as one block: P finishes Ctrl-F1, and the x behind it must still be decoded
    // as a key of its own.
    const std::uint8_t rest[] = {'P', 'x'};
    d.feed(rest);
    ASSERT_TRUE(d.next(&k));
    EXPECT_EQ(k, kKeyCtrlF1);
    ASSERT_TRUE(d.next(&k));
    EXPECT_EQ(k, 0x2D78);
    EXPECT_FALSE(d.next(&k));
}

TEST(KeyDecoder, ATimedOutSequenceNeverTypesItsTail) {
    // A link that pauses in the middle of a key: the delay passes, then the rest comes.
    struct Split {
        const char* label;
        std::string_view bytes;
        FunctionKeyNumbering numbering;
    };
    // The numbering goes with each sequence because the same bytes can be a different key on
    // another terminal.
    static const Split kSequences[] = {
        {"Up", "\x1b[A", FunctionKeyNumbering::xterm},
        {"Ctrl-Up", "\x1b[1;5A", FunctionKeyNumbering::xterm},
        {"Up in application mode", "\x1bOA", FunctionKeyNumbering::xterm},
        {"Ctrl-F1", "\x1b[1;5P", FunctionKeyNumbering::xterm},
        {"Shift-F5", "\x1b[15;2~", FunctionKeyNumbering::xterm},
        {"Alt-F10", "\x1b[21;3~", FunctionKeyNumbering::xterm},
        {"Alt and F1 as ESC ESC O P", "\x1b\x1bOP", FunctionKeyNumbering::xterm},
        {"console F1", "\x1b[[A", FunctionKeyNumbering::shiftedAsHigh},
        {"console Shift-F3", "\x1b[25~", FunctionKeyNumbering::shiftedAsHigh},
        {"rxvt Shift-F10", "\x1b[34$", FunctionKeyNumbering::shiftedAsHigh},
    };
    for (const Split& seq : kSequences) {
        // After ESC (and ESC [ or ESC O) the delay makes Esc, Alt-[ and Alt-O as always; from
        // the first byte after those on, nothing of the key may come out.
        const std::size_t introducer = seq.bytes[1] == '\x1b' ? 3 : 2;
        // Tries the cut after each byte beyond the introducer but before the last. ESC [1;5A has
        // six bytes and an introducer of 2, so the cuts fall after bytes 3, 4 and 5; in the last
        // of them only the A comes late.
        for (std::size_t at = introducer + 1; at < seq.bytes.size(); ++at) {
            SCOPED_TRACE(std::string(seq.label) + " split after byte " + std::to_string(at));
            KeyDecoder d(seq.numbering);
            for (char c : seq.bytes.substr(0, at)) d.feed(static_cast<std::uint8_t>(c));
            d.expire();
            // expire() gives up the key but remembers that its tail may follow, and so the decoder
            // stays incomplete without having a key to offer.
            EXPECT_TRUE(d.incomplete()) << "the tail is still waited for";
            // The argument is the ordinary delay in milliseconds. While a tail is awaited the
            // answer is a longer wait, since a slow link needs more time than telling Esc from a
            // sequence does.
            EXPECT_GE(d.waitMs(25), 500);
            for (char c : seq.bytes.substr(at)) d.feed(static_cast<std::uint8_t>(c));
            // The x proves both sides: the tail was swallowed whole, and decoding went back to
            // normal right after it.
            d.feed('x');
            if (d.incomplete()) d.expire();
            std::vector<Key> keys;
            for (Key k; d.next(&k);) keys.push_back(k);
            EXPECT_EQ(hex(keys), hex({0x2D78})) << "only the x typed after it";
        }
    }

    // A tail that never comes ends with the longer wait; the next key is itself again.
    KeyDecoder d;
    for (char c : std::string_view("\x1b[1;5")) d.feed(static_cast<std::uint8_t>(c));
    d.expire();
    // The first call drops the partial sequence and starts the wait for its tail; this second one
    // ends that wait.
    d.expire();
    EXPECT_FALSE(d.incomplete());
    EXPECT_EQ(d.waitMs(25), 25);
    // This A would have completed ESC [1;5A as Ctrl-Up, or been swallowed as a tail. It must now
    // be a plain letter.
    d.feed('A');
    Key k = 0;
    ASSERT_TRUE(d.next(&k));
    EXPECT_EQ(k, 0x1E41);
}

TEST(KeyDecoder, DropsUnknownAndMalformedSequencesWhole) {
    // The letter behind a bad sequence shows that the decoder neither types part of it nor eats
    // too much. ESC or a control character inside a sequence ends it and counts for itself: after
    // ESC [1 the \r still gives Enter. The two rows cut off by the delay expect no key at all.
    static const Case kCases[] = {
        {"bracketed paste marker", "\x1b[200~x", {0x2D78}},
        {"modifier digit out of range", "\x1b[1;9Py", {0x1579}},
        {"device attributes answer", "\x1b[?1;2cq", {0x1071}},
        {"SGR mouse report", "\x1b[<0;12;5Mq", {0x1071}},
        {"unknown key number", "\x1b[99~q", {0x1071}},
        {"unknown SS3 final", "\x1bOzq", {0x1071}},
        {"sequence cut by another", "\x1b[1;\x1bOP", {kKeyF1}},
        {"sequence cut by a control", "\x1b[1\rq", {kKeyEnter, 0x1071}},
        {"Linux console form with a broken final", "\x1b[[\x01q", {0x1E01, 0x1071}},
        {"overlong parameters", "\x1b[11111111111111111111111111111111111111111111;5~q", {0x1071}},
        {"partial sequence at the delay", "\x1b[1;5", {}},
        {"Alt of a partial sequence at the delay", "\x1b\x1b[1", {}},
    };
    for (const Case& c : kCases) expectDecodes(c);

    // After the delay drops a partial sequence, the byte that completes it goes too; once its
    // wait is over as well, the next bytes start afresh.
    KeyDecoder d;
    Key k = 0;
    for (char c : std::string_view("\x1b[15;")) d.feed(static_cast<std::uint8_t>(c));
    d.expire();
    // The swallowed byte still completes the sequence, so the second round below starts with
    // nothing left over from the first.
    d.feed('~');
    EXPECT_FALSE(d.next(&k));
    for (char c : std::string_view("\x1b[15;")) d.feed(static_cast<std::uint8_t>(c));
    d.expire();
    d.expire();
    d.feed('~');
    ASSERT_TRUE(d.next(&k));
    EXPECT_EQ(k, 0x297E);
}

TEST(KeyDecoder, DecodesUtf8TextToCodePage437) {
    // Characters outside ASCII have scan code 0 and their code page 437 number as the low byte. C3
    // A9 carries the bits 3 and 0x29, so 3 * 64 + 0x29 = 0xE9, e acute, which is 0x82 there.
    // Characters without a number there and malformed bytes give no key. The a that follows must
    // survive, and the overlong C0 AE must not pass as the period it spells.
    static const Case kCases[] = {
        {"e acute", "\xc3\xa9", {0x0082}},
        {"a umlaut among letters", "x\xc3\xa4y", {0x2D78, 0x0084, 0x1579}},
        {"light shade", "\xe2\x96\x91", {0x00B0}},
        {"double horizontal", "\xe2\x95\x90", {0x00CD}},
        {"sharp s", "\xc3\x9f", {0x00E1}},
        {"pound", "\xc2\xa3", {0x009C}},
        {"euro has no code",
         "\xe2\x82\xac"
         "a",
         {0x1E61}},
        {"emoji has no code",
         "\xf0\x9f\x98\x80"
         "a",
         {0x1E61}},
        {"lead byte without its tail",
         "\xc3"
         "a",
         {0x1E61}},
        {"tail without its lead",
         "\xa9"
         "a",
         {0x1E61}},
        {"overlong form",
         "\xc0\xae"
         "a",
         {0x1E61}},
        {"overlong three bytes",
         "\xe0\x80\xae"
         "a",
         {0x1E61}},
        {"surrogate",
         "\xed\xa0\x80"
         "a",
         {0x1E61}},
        {"cut off at the delay", "\xe2\x96", {}},
        {"Alt with a non-ASCII character keeps the character", "\x1b\xc3\xa9", {0x0082}},
    };
    for (const Case& c : kCases) expectDecodes(c);
}

TEST(KeyDecoder, TakesTypedTextInTheLocalesOwnEncoding) {
    TextEncoding latin1{.utf8 = false};
    // Latin-1 bytes equal their Unicode values, and the table starts at byte 0x80, so 0xE9 goes to
    // entry 0x69. Entries for 0x80 to 0x9F stay unset, which the row with 0x85 relies on to get no
    // key.
    for (char32_t b = 0xA0; b <= 0xFF; ++b) latin1.upperHalf[b - 0x80] = b;
    static const Case kCases[] = {
        {"e acute", "\xe9", {0x0082}},
        {"a umlaut among letters", "x\xe4y", {0x2D78, 0x0084, 0x1579}},
        {"pound sign", "\xa3", {0x009C}},
        {"a character without a code", "\xbeq", {0x1071}},
        {"a byte that is no character", "\x85q", {0x1071}},
        {"UTF-8 bytes are two characters", "\xc3\xa9", {}},  // Ã and ©: neither in code page 437
        {"Alt and a letter of the locale keep the letter", "\x1b\xe9", {0x0082}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        KeyDecoder d;
        // The encoding has to be in place before the first byte is fed, and decode() offers no way
        // to set it, so its steps are repeated here.
        d.setTextEncoding(latin1);
        for (char b : c.bytes) d.feed(static_cast<std::uint8_t>(b));
        d.expire();
        std::vector<Key> keys;
        for (Key k; d.next(&k);) keys.push_back(k);
        EXPECT_EQ(hex(keys), hex(c.keys));
    }
}

TEST(KeyDecoder, ClearForgetsHeldBytesAndKeys) {
    KeyDecoder d;
    // Leaves two finished keys in the queue and a sequence begun, so that clear() has both kinds
    // of state to forget.
    for (char c : std::string_view("ab\x1b[1")) d.feed(static_cast<std::uint8_t>(c));
    d.clear();
    EXPECT_FALSE(d.incomplete());
    EXPECT_FALSE(d.hasKey());
    // Had ESC [1 been kept, these two bytes would have completed ESC [15~, which is F5.
    d.feed('5');
    d.feed('~');
    Key k = 0;
    ASSERT_TRUE(d.next(&k));
    EXPECT_EQ(k, 0x0635);  // '5', not the tail of PgUp
}

// Capability kfN counts twelve keys per modifier group: plain, Shift, Ctrl, Ctrl with Shift, Alt,
// Alt with Shift. For kf34, 33 / 12 = 2 gives Ctrl and the remainder 9 gives F10. The count ends
// at kf63. Zero means no key, and that is also the answer for a number with a leading zero, a
// missing number or an unknown name.
TEST(KeyDecoder, NamesTheKeyOfEachTerminfoCapabilityInNcursesNumbering) {
    static const struct {
        const char* capability;
        Key key;
    } kCases[] = {
        {"kich1", kKeyIns},
        {"kdch1", kKeyDel},
        {"kcbt", 0x0F00},
        {"khome", kKeyHome},
        {"kend", kKeyEnd},
        {"knp", kKeyPgDn},
        {"kcuf1", kKeyRight},
        {"kDC", kKeyDel},
        {"kf1", kKeyF1},
        {"kf10", kKeyF10},
        {"kf11", 0x8500},
        {"kf12", 0x8600},
        {"kf13", kKeyShiftF1},
        {"kf22", kKeyShiftF10},
        {"kf24", 0x8800},
        {"kf25", kKeyCtrlF1},
        {"kf34", kKeyCtrlF10},
        {"kf37", kKeyCtrlF1},
        {"kf49", kKeyAltF1},
        {"kf50", kKeyAltF2},
        {"kf58", kKeyAltF10},
        {"kf60", 0x8C00},
        {"kf61", kKeyAltF1},
        {"kf63", kKeyAltF3},
        {"kf64", 0},
        {"kf0", 0},
        {"kf01", 0},
        {"kf", 0},
        {"kfx", 0},
        {"kmous", 0},
        {"", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.capability);
        EXPECT_EQ(hex({keyOfCapability(c.capability)}), hex({c.key}));
    }
    // Every name on the list must lead to a key, so one added there without a mapping fails here.
    for (const std::string& name : keyCapabilityNames()) {
        SCOPED_TRACE(name);
        EXPECT_NE(keyOfCapability(name), 0);
    }
}

TEST(KeyDecoder, TakesTheEntrysStringsThatItsTableDoesNotKnow) {
    // Strings of a terminal entry, most of them chosen to clash with something. The built-in table
    // wins over the entry, save that ESC Tab becomes back-tab; among entry strings the earlier
    // wins, so 97 is F3 and not F4.
    static const EntryKeyString kEntry[] = {
        {"kf1", "\x1b[99~"},    // unknown to the table: the entry's F1
        {"kcbt", "\x1b\t"},     // ESC Tab, the Linux console's back-tab, before Alt-Tab
        {"kdch1", "\x1bOz"},    // an SS3 form
        {"kf2", "\x1b[2~"},     // the table's Insert stays Insert
        {"kf13", "\x1b[25~"},   // and its numbering above F10 stays
        {"kf3", "\x1b[97~"},    // a second string for one key
        {"kf4", "\x1b[97~"},    // a string taken already: the first one wins
        {"kf6", "x"},           // no ESC: a character stays a character
        {"kmous", "\x1b[96~"},  // no key
        {"kich1", "\x1b\x1b"},  // ESC ESC stays Alt-Esc
    };
    // Entry strings take part in the usual rules once accepted: an ESC in front of the entry's F1
    // gives Alt-F1, just as with a built-in sequence.
    static const Case kCases[] = {
        {"entry F1", "\x1b[99~", {kKeyF1}},
        {"entry F1 after Esc is Alt-F1", "\x1b\x1b[99~", {kKeyAltF1}},
        {"ESC Tab is back-tab", "\x1b\t", {0x0F00}},
        {"entry Delete", "\x1bOz", {kKeyDel}},
        {"table Insert", "\x1b[2~", {kKeyIns}},
        {"table Shift-F3", "\x1b[25~", {0x5600}},
        {"first string wins", "\x1b[97~", {kKeyF3}},
        {"character", "x", {0x2D78}},
        {"no key", "\x1b[96~", {}},
        {"Alt-Esc", "\x1b\x1bq", {kKeyAltEsc, 0x1071}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        // The entry goes in with the constructor, so each row gets a decoder that has learnt the
        // same strings and holds no bytes of the row before.
        KeyDecoder d(FunctionKeyNumbering::shiftedAsHigh, kEntry);
        for (char b : c.bytes) d.feed(static_cast<std::uint8_t>(b));
        d.expire();
        std::vector<Key> keys;
        for (Key k; d.next(&k);) keys.push_back(k);
        EXPECT_EQ(hex(keys), hex(c.keys));
    }
    EXPECT_EQ(hex(decode("\x1b\t")), hex({0xA500})) << "without the entry ESC Tab is Alt-Tab";
}

TEST(KeyDecoder, ChoosesTheNumberingFromTerm) {
    static const struct {
        const char* term;
        FunctionKeyNumbering numbering;
    } kCases[] = {
        {"xterm-256color", FunctionKeyNumbering::xterm},
        {"tmux-256color", FunctionKeyNumbering::xterm},
        {"screen", FunctionKeyNumbering::xterm},
        {"", FunctionKeyNumbering::xterm},
        {"rxvt-unicode-256color", FunctionKeyNumbering::shiftedAsHigh},
        {"linux", FunctionKeyNumbering::shiftedAsHigh},
        {"putty-256color", FunctionKeyNumbering::shiftedAsHigh},
    };
    // A name that is not known for the high numbering, the empty one included, falls back to
    // xterm.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(functionKeyNumberingFor(c.term), c.numbering);
    }
}

TEST(KeyDecoder, ReadsTheEscapeDelayAsNcursesDoes) {
    static const struct {
        const char* value;
        int ms;
    } kCases[] = {
        {nullptr, 25}, {"", 25}, {"100", 100}, {"0", 0}, {"ten", 25}, {"-5", 25}, {"12ms", 25},
    };
    // The whole text must be a number that is not negative, or the default of 25 applies: "12ms"
    // is refused rather than read as 12. "0" is valid and means no delay, so it must not be
    // mistaken for a failed conversion.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(escapeDelayMs(c.value), c.ms);
    }
}
