/*
 * Checks a UTF-8 decoder step by step and over whole texts, then checks the encoder against it.
 * The helper feeds a run of bytes to decodeUtf8, drops as many bytes as each step reports and
 * joins the results, so one table row can state a whole decoding. The table goes from the edges of
 * each encoded length to sequences that must be refused, then to ones that merely end too soon.
 * The later tests cover the calls that take a text as complete, and a round trip through
 * appendUtf8.
 */
#include "charset/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The steps a whole run of bytes decodes to, as "U+00E9" for a character, "bad/2" for two
// bytes that make none and "more/2" for two bytes that wait for the rest.
std::string steps(std::string_view bytes) {
    std::string out;
    char buf[16];
    while (!bytes.empty()) {
        const Utf8Step s = decodeUtf8(bytes);
        if (s.kind == Utf8Step::Kind::character)
            std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(s.u));
        else
            std::snprintf(buf, sizeof buf, "%s/%d", s.kind == Utf8Step::Kind::invalid ? "bad" : "more",
                          s.length);
        if (!out.empty()) out += ' ';
        out += buf;
        // The loop ends only if each step reports at least one byte and no more than are left. For
        // E2 96 61 the first step is bad/2, which leaves 61 to give U+0061.
        bytes.remove_prefix(static_cast<std::size_t>(s.length));
    }
    return out;
}

// A refused sequence uses up only the bytes that could still have begun a character. After E0 the
// byte 80 cannot follow, so E0 80 AF gives three times bad/1, while E2 96 is a sound beginning and
// the letter after it makes bad/2. The same two bytes at the end of the input give more/2.
TEST(Utf8, DecodesWellFormedCharactersAndRefusesTheRestByteByByte) {
    static const struct {
        const char* label;
        std::string_view bytes;
        const char* steps;
    } kCases[] = {
        {"ASCII", "A", "U+0041"},
        {"NUL", std::string_view("\0", 1), "U+0000"},
        {"largest of one byte", "\x7F", "U+007F"},
        {"smallest of two bytes", "\xC2\x80", "U+0080"},
        {"e acute", "\xC3\xA9", "U+00E9"},
        {"largest of two bytes", "\xDF\xBF", "U+07FF"},
        {"smallest of three bytes", "\xE0\xA0\x80", "U+0800"},
        {"light shade", "\xE2\x96\x91", "U+2591"},
        {"last before the surrogates", "\xED\x9F\xBF", "U+D7FF"},
        {"first after the surrogates", "\xEE\x80\x80", "U+E000"},
        {"largest of three bytes", "\xEF\xBF\xBF", "U+FFFF"},
        {"smallest of four bytes", "\xF0\x90\x80\x80", "U+10000"},
        {"emoji", "\xF0\x9F\x98\x80", "U+1F600"},
        {"largest code point", "\xF4\x8F\xBF\xBF", "U+10FFFF"},
        {"a character after another", "a\xC3\xA9z", "U+0061 U+00E9 U+007A"},

        {"overlong slash in two bytes", "\xC0\xAF", "bad/1 bad/1"},
        {"overlong A in two bytes", "\xC1\x81", "bad/1 bad/1"},
        {"overlong in three bytes", "\xE0\x80\xAF", "bad/1 bad/1 bad/1"},
        {"overlong in three bytes, largest", "\xE0\x9F\xBF", "bad/1 bad/1 bad/1"},
        {"overlong in four bytes", "\xF0\x8F\xBF\xBF", "bad/1 bad/1 bad/1 bad/1"},
        {"first surrogate", "\xED\xA0\x80", "bad/1 bad/1 bad/1"},
        {"last surrogate", "\xED\xBF\xBF", "bad/1 bad/1 bad/1"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "bad/1 bad/1 bad/1 bad/1"},
        {"lead byte of nothing", "\xF5\x80", "bad/1 bad/1"},
        {"0xFF",
         "\xFF"
         "a",
         "bad/1 U+0061"},
        {"stray continuation byte",
         "\x80"
         "a",
         "bad/1 U+0061"},
        {"stray continuation after a character", "\xC3\xA9\xA9", "U+00E9 bad/1"},
        {"two bytes cut by ASCII",
         "\xC3"
         "a",
         "bad/1 U+0061"},
        {"three bytes cut after two",
         "\xE2\x96"
         "a",
         "bad/2 U+0061"},
        {"four bytes cut by a lead byte", "\xF0\x9F\x98\xC3\xA9", "bad/3 U+00E9"},

        {"two bytes at the end without their tail", "\xC3", "more/1"},
        {"three bytes at the end without their tail", "a\xE2\x96", "U+0061 more/2"},
        {"four bytes at the end without their tail", "\xF0\x9F\x98", "more/3"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(steps(c.bytes), c.steps);
    }
}

TEST(Utf8, AWholeTextTakesACutOffEndAsBytesOfNoCharacter) {
    const std::string_view text = "\xC3\xA9\xE2\x96";
    std::size_t i = 0;
    EXPECT_EQ(nextUtf8(text, &i), U'\u00E9');
    EXPECT_EQ(i, 2u);
    // Both leftover bytes go in one call, moving the index from 2 to 4, where decodeUtf8 would ask
    // for more.
    EXPECT_EQ(nextUtf8(text, &i), std::nullopt);
    EXPECT_EQ(i, 4u);
    EXPECT_EQ(utf8Length("a\xC3\xA9\xE2\x96\x91\xFF\xE2\x96"), 5u);  // a, é, ░, a stray byte, a cut end
}

TEST(Utf8, EncodesWhatItDecodes) {
    // The values sit on both sides of each change of length and of the surrogate gap; surrogates
    // themselves have no UTF-8 form.
    for (char32_t u : {U'\0', U'A', U'\u0080', U'\u00E9', U'\u07FF', U'\u0800', U'\u2591', U'\uD7FF',
                       U'\uE000', U'\uFFFF', U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
        SCOPED_TRACE(static_cast<unsigned>(u));
        std::string bytes;
        appendUtf8(bytes, u);
        const Utf8Step s = decodeUtf8(bytes);
        EXPECT_EQ(s.kind, Utf8Step::Kind::character);
        EXPECT_EQ(s.u, u);
        // Equal lengths show that the encoder wrote nothing after the character.
        EXPECT_EQ(s.length, static_cast<int>(bytes.size()));
    }
}

}  // namespace
