#include "platform/console_font_map.h"

#include <gtest/gtest.h>

#include <set>

#include "charset/cp437.h"

namespace {

// A font like Debian's Lat15: Latin-1, the box drawing lines, the light and medium shades
// and the full block, but no half block and no dark shade.
bool lat15Has(char32_t c) {
    if (c < 0x100) return true;
    if (c >= U'\u2500' && c <= U'\u256C') return true;
    return c == U'\u2591' || c == U'\u2592' || c == U'\u2588';
}

TEST(ConsoleFontMap, StandInsForWhatTheFontLacks) {
    static const struct {
        char32_t wanted;
        char32_t inLat15;
        char32_t inAsciiOnly;
    } kCases[] = {
        {U'\u2580', U'\u00AF', U'-'},  // the shadow's upper half block: macron
        {U'\u2584', U'_', U'_'},
        {U'\u2593', U'\u2592', U'#'},  // the scroll bar's dark shade: medium shade
        {U'\u2592', U'\u2592', U'#'},  // what the font has stays
        {U'\u2554', U'\u2554', U'+'},  // a double frame corner
        {U'\u2550', U'\u2550', U'-'},
        {U'\u2551', U'\u2551', U'|'},
        {U'\u263A', U'?', U'?'},  // no stand-in: a question mark, never the diamond
        {U'A', U'A', U'A'},
    };
    auto asciiOnly = [](char32_t c) { return c < 0x80; };
    for (const auto& c : kCases) {
        EXPECT_EQ(glyphInFont(c.wanted, lat15Has), c.inLat15) << std::hex << static_cast<int>(c.wanted);
        EXPECT_EQ(glyphInFont(c.wanted, asciiOnly), c.inAsciiOnly) << std::hex << static_cast<int>(c.wanted);
    }
}

TEST(ConsoleFontMap, EveryCodePageCharacterGetsAGlyphTheFontHas) {
    auto singleLinesOnly = [](char32_t c) { return c < 0x80 || (c >= U'\u2500' && c <= U'\u253C'); };
    for (int c = 0x20; c < 0x100; ++c) {
        const char32_t g = glyphInFont(unicodeFromCp437(static_cast<std::uint8_t>(c)), singleLinesOnly);
        EXPECT_TRUE(singleLinesOnly(g)) << std::hex << c;
        EXPECT_NE(g, U'\uFFFD');
    }
    // Double lines become single ones where the font has those.
    EXPECT_EQ(glyphInFont(U'\u2554', singleLinesOnly), U'\u250C');
}

TEST(ConsoleFontMap, NoConsoleNoMap) {
    EXPECT_TRUE(consoleFontCharacters(-1).empty());
}

}  // namespace
