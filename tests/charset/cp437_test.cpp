/*
 * Checks the mapping between CP437 codes and Unicode in both directions. The first test covers the
 * round trip of the codes 1 to 255, the second pins chosen glyphs, and the third covers characters
 * that are accepted for a similar glyph or refused.
 */
#include "charset/cp437.h"

#include <gtest/gtest.h>

#include <set>

TEST(Cp437, EveryCodeComesBackFromItsGlyph) {
    std::set<char32_t> seen;
    // Code 0 is left out because it shares the blank with 0x20 and would count as a repeated
    // glyph.
    for (int c = 1; c < 256; ++c) {
        SCOPED_TRACE(c);
        char32_t u = unicodeFromCp437(static_cast<std::uint8_t>(c));
        EXPECT_TRUE(seen.insert(u).second) << "glyph U+" << std::hex << static_cast<unsigned>(u) << " twice";
        auto back = cp437FromUnicode(u);
        // Ends the test here if there is no code, as the next line dereferences the optional.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c);
    }
    // 0x00 is drawn as a blank; typing a blank gives the blank's own code.
    EXPECT_EQ(unicodeFromCp437(0x00), U' ');
    EXPECT_EQ(cp437FromUnicode(U' '), 0x20);
}

TEST(Cp437, ShowsTheGlyphsOfTheDisplay) {
    static const struct {
        std::uint8_t code;
        char32_t glyph;
    } kCases[] = {
        {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'}, {0x18, U'\u2191'},
        {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {'A', U'A'},       {'~', U'~'},       {0x7F, U'\u2302'},
        {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xBA, U'\u2551'}, {0xC9, U'\u2554'},
        {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
        {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : kCases) {
        // The cast makes the trace print a number instead of a character.
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(unicodeFromCp437(c.code), c.glyph);
    }
}

TEST(Cp437, TakesLookAlikesAndRefusesTheRest) {
    static const struct {
        const char* label;
        char32_t written;
        std::optional<std::uint8_t> code;
    } kCases[] = {
        {"Greek beta for sharp s", U'\u03B2', 0xE1},      {"Greek mu for micro", U'\u03BC', 0xE6},
        {"ohm sign for omega", U'\u2126', 0xEA},          {"empty set for phi", U'\u2205', 0xED},
        {"phi symbol for phi", U'\u03D5', 0xED},          {"element of for epsilon", U'\u2208', 0xEE},
        {"euro sign", U'\u20AC', std::nullopt},           {"CJK ideograph", U'\u4E2D', std::nullopt},
        {"emoji", U'\U0001F600', std::nullopt},           {"NUL", U'\0', std::nullopt},
        {"a control character", U'\u0001', std::nullopt}, {"DEL", U'\u007F', std::nullopt},
    };
    // Look-alikes work one way only: beta gives 0xE1, but 0xE1 is shown as U+00DF. U+0001 and
    // U+007F are refused although codes 0x01 and 0x7F exist; those are reached through their
    // glyphs, U+263A and U+2302.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(cp437FromUnicode(c.written), c.code);
    }
}
