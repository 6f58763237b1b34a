/*
 * Checks the decoding of Windows-1252, first byte by byte and then as a text turned into UTF-8. A
 * byte without a character gives no value from unicodeFromWindows1252 and makes windows1252ToUtf8
 * fail with the position of that byte.
 */
#include "charset/windows1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Windows1252, GivesEachByteItsCharacterAndNoneToTheFiveUndefined) {
    static const struct {
        const char* label;
        std::uint8_t byte;
        char32_t u;  ///< 0: undefined
    } kCases[] = {
        {"ASCII", 'A', U'A'},
        {"NUL", 0x00, 0x0000},
        {"DEL", 0x7F, 0x007F},
        {"euro sign", 0x80, U'€'},
        {"0x81", 0x81, 0},
        {"low-9 quote", 0x82, U'‚'},
        {"0x8D", 0x8D, 0},
        {"Z caron", 0x8E, U'Ž'},
        {"0x8F", 0x8F, 0},
        {"0x90", 0x90, 0},
        {"left quote", 0x91, U'‘'},
        {"right quote", 0x92, U'’'},
        {"em dash", 0x97, U'—'},
        {"trade mark", 0x99, U'™'},
        {"0x9D", 0x9D, 0},
        {"Y diaeresis", 0x9F, U'Ÿ'},
        {"no-break space", 0xA0, 0xA0},
        {"n tilde", 0xF1, U'ñ'},
        {"u diaeresis", 0xFC, U'ü'},
        {"y diaeresis", 0xFF, U'ÿ'},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::optional<char32_t> u = unicodeFromWindows1252(c.byte);
        // Byte 0x00 really maps to U+0000, so the test on the byte keeps that row out of the
        // undefined branch.
        if (c.u == 0 && c.byte != 0) {
            EXPECT_FALSE(u.has_value());
        } else {
            ASSERT_TRUE(u.has_value());
            EXPECT_EQ(*u, c.u);
        }
    }
    int undefined = 0;
    for (int b = 0; b < 256; ++b) undefined += unicodeFromWindows1252(static_cast<std::uint8_t>(b)) ? 0 : 1;
    EXPECT_EQ(undefined, 5);
}

TEST(Windows1252, ConvertsATextToUtf8AndStopsAtTheFirstUndefinedByte) {
    std::string out;
    // 99 is a marker that success must leave untouched. On failure at becomes the index of the
    // first bad byte, here 2, and out holds just the text converted before it.
    std::size_t at = 99;
    ASSERT_TRUE(windows1252ToUtf8("Mu\xF1oz \x80 5", &out, &at));
    EXPECT_EQ(out, "Muñoz € 5");
    EXPECT_EQ(at, 99u);
    EXPECT_FALSE(windows1252ToUtf8("ab\x9D\x81", &out, &at));
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(out, "ab");
}

}  // namespace
