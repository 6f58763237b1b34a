// The width rule: which table the baud rate byte chooses, what a change of the baud rate and of
// the PLL width store, and the milliseconds of a width as the screen spells them.
#include "codeplug/preactive_widths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WidthTable, TheHighestSetBitOfTheBaudRateCodeChooses) {
    // Bit 2 of the code: 2400; else bit 1: 1200; else 512, even for the codes no rate has.
    static const std::size_t kTableOfCode[8] = {0, 0, 1, 1, 2, 2, 2, 2};
    for (int code = 0; code < 8; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        CodeplugImage image;
        image[kOffBaudRate] = 0x1F;  // the bits below the code take no part
        writeField(image, kBaudRateField, code);
        EXPECT_EQ(widthTable(image), kTableOfCode[code]);
        EXPECT_EQ(widthTableBaud(image), kBauds[kTableOfCode[code]]);
    }
}

TEST(StoreBaudRate, StoresTheRatesCodeAndFreshWidthsAndLeavesTheOtherBits) {
    struct Case {
        std::size_t rate;
        int code, rf, pll;
    };
    static const Case kCases[] = {{0, 0b001, 4, 10}, {1, 0b010, 8, 16}, {2, 0b111, 14, 31}};
    for (const Case& c : kCases)
        for (std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
            SCOPED_TRACE("rate " + std::to_string(c.rate) + ", bytes " + std::to_string(fill));
            CodeplugImage image;
            image.bytes.fill(fill);
            CodeplugImage expected = image;
            writeField(expected, kBaudRateField, c.code);
            writeField(expected, kRfWidthField, c.rf);
            writeField(expected, kPllWidthField, c.pll);
            writeField(expected, kPllFixedField, kPllFixedCode);
            storeBaudRate(image, c.rate);
            EXPECT_EQ(image, expected);
            EXPECT_EQ(widthTable(image), c.rate) << "the stored code chooses the rate's own table";
            EXPECT_EQ(preactiveWidthsOf(c.rate).rf, c.rf);
            EXPECT_EQ(preactiveWidthsOf(c.rate).pll, c.pll);
        }
}

TEST(WritePllWidth, SetsTheTwoFixedBitsBelowTheWidth) {
    CodeplugImage image;
    writePllWidth(image, 5);
    EXPECT_EQ(image[kOffPllWidth], (5 << 2) | 0b11);
    image[kOffPllWidth] = 0;
    writePllWidth(image, 63);
    EXPECT_EQ(image[kOffPllWidth], 0xFF);
}

template <std::size_t W>
std::string textOf(const std::array<std::uint8_t, W>& cells) {
    return std::string(cells.begin(), cells.end());
}

TEST(WidthText, SpellsTheMillisecondsWithAsManyDecimalsAsFitRoundedHalfUp) {
    struct Case {
        long long periods, baud;
        const char* six;    // in 6 cells, as the RF widths
        const char* seven;  // in 7 cells, as the PLL widths
    };
    static const Case kCases[] = {
        {29, 512, "56.641", "56.6406"},          // 56.640625
        {126, 1200, "   105", "    105"},        // exact: no point
        {1, 2400, "0.4167", "0.41667"},          // 0.41666...
        {3, 1200, "   2.5", "    2.5"},          // trailing zeros dropped
        {2, 512, "3.9063", "3.90625"},           // 3.90625: half up in 6 cells
        {126, 512, "246.09", "246.094"},         // 246.09375
        {99999, 10000000, "9.9999", " 9.9999"},  // exact in 6 cells
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.periods) + " periods at " + std::to_string(c.baud));
        EXPECT_EQ(textOf(widthText<6>(c.periods, c.baud)), c.six);
        EXPECT_EQ(textOf(widthText<7>(c.periods, c.baud)), c.seven);
    }
    // 9.9999 in 5 cells: rounded to three decimals it is 10.000, one cell too many, so one
    // decimal fewer, and then the zeros go.
    EXPECT_EQ(textOf(widthText<5>(99999, 10000000)), "   10");
}

}  // namespace
