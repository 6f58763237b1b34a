/*
 * Checks how numbers become digits on the screen: packed decimal conversion, the serial number and
 * cap code taken from 24-bit words of a codeplug image, and hex output. Each screen test writes to
 * a fresh desktop screen and reads the cells back.
 */
#include "screen/number_writers.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/screen_fills.h"

namespace {

TEST(ToDecimal, ConvertsByWeightTables) {
    static const std::uint32_t values[] = {0, 7, 9, 10, 99, 4096, 65535, 1048576, 2097151, 4194303, 8388607};
    for (std::uint32_t v : values) {
        SCOPED_TRACE(v);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%u", v);
        std::uint32_t expect = 0;
        // Puts each decimal digit in four bits, so 4096 becomes 0x4096. Seven digits take 28 bits
        // and fit.
        for (const char* p = buf; *p; ++p) expect = expect << 4 | static_cast<std::uint32_t>(*p - '0');
        EXPECT_EQ(toPackedBcd(v), expect);
    }
}

TEST(ShowSerialNumber, ShowsSevenDigitsWithLeadingZeros) {
    struct Case {
        std::uint32_t word;
        const char* digits;
    };
    // The number shown is the word without its two lowest bits: 0xFFFFFF gives 4194303, and 7
    // gives 1.
    static const Case cases[] = {{0x000000, "0000000"}, {0xFFFFFF, "4194303"}, {0x000007, "0000001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        Screen s = desktopScreen();
        CodeplugImage img{};
        writeWord24(img, kOffSerialNumber, c.word);
        showSerialNumber(s, img, {0, 3}, s.attr(kAttrTitle));
        EXPECT_EQ(screenChars(s, 0, 3, 7), c.digits);
    }
}

TEST(PutCapCode, ShowsFlagAndAddress) {
    Screen s = desktopScreen();
    CodeplugImage img{};
    writeWord24(img, 3, (1234567u << 3) | 1);
    // putCapCode gets no image, so the word must be loaded into the screen's register first.
    loadRegister(s, img, 3);
    putCapCode(s, {7, 10});
    EXPECT_EQ(screenChars(s, 7, 10, 10), "DSB1234567");
    // The three letters and the address differ in colour; the address starts at column 13.
    EXPECT_EQ(s.text.attr({7, 10}), 0x39);
    EXPECT_EQ(s.text.attr({7, 13}), 0x3F);
}

TEST(NumberWriters, HexDigitsKeepAttributes) {
    Screen s = desktopScreen();
    putHex4(s, {2, 0}, 0x03BC);
    EXPECT_EQ(screenChars(s, 2, 0, 4), "03BC");
    EXPECT_EQ(s.text.attr({2, 0}), 0x80);
}

}  // namespace
