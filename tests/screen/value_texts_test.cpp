// The value texts by the bits that choose them: the widths of each table against the exact
// milliseconds, and the rate and width texts of the RF receiver setup under each baud rate code.
#include "screen/value_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

template <std::size_t W>
std::string cellsString(const std::array<std::uint8_t, W>& cells) {
    return std::string(cells.begin(), cells.end());
}

/// Checks one width text against periods * 1000 / baud ms: right-aligned, within half a unit of
/// its last digit, and no trailing zero after a point.
void expectWidthOf(const std::string& text, long long periods, long long baud) {
    const std::size_t first = text.find_first_not_of(' ');
    ASSERT_NE(first, std::string::npos);
    const std::string number = text.substr(first);
    EXPECT_EQ(number.find(' '), std::string::npos) << "right-aligned";
    const std::size_t point = number.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
    if (decimals > 0) {
        EXPECT_NE(number.back(), '0');
    }
    const double exact = static_cast<double>(periods) * 1000.0 / static_cast<double>(baud);
    EXPECT_LE(std::abs(std::stod(number) - exact), 0.5 * std::pow(10.0, -decimals) + 1e-9) << number;
}

TEST(WidthTexts, EachCodeSpellsItsPeriodsAtTheTablesRateOrError) {
    for (std::size_t b = 0; b < kBauds.size(); ++b) {
        SCOPED_TRACE(std::to_string(kBauds[b]) + " bps");
        for (int r = 0; r < kRfWidthCount; ++r) {
            const std::string text = cellsString(kRfWidthTexts[b][static_cast<std::size_t>(r)]);
            SCOPED_TRACE("RF code " + std::to_string(r) + ": \"" + text + "\"");
            if (r == kRfErrorWidth)
                EXPECT_EQ(text, "Error ");
            else
                expectWidthOf(text, rfWidthPeriods(r), kBauds[b]);
        }
        for (int p = 0; p < kPllWidthCount; ++p) {
            const std::string text = cellsString(kPllWidthTexts[b][static_cast<std::size_t>(p)]);
            SCOPED_TRACE("PLL code " + std::to_string(p) + ": \"" + text + "\"");
            if (p == kPllErrorWidth)
                EXPECT_EQ(text, "Error  ");
            else
                expectWidthOf(text, pllWidthPeriods(p), kBauds[b]);
        }
    }
}

TEST(RfReceiverTexts, TheRateShowsBits6To5AndTheWidthsComeFromTheTableOfTheWholeCode) {
    struct Case {
        int baudCode, rf, pll;
        const char* rate;
        const char* rfText;
        const char* pllText;
    };
    static const Case kCases[] = {
        {0b001, 14, 63, " 512", "56.641", "246.094"},
        {0b010, 14, 63, "1200", "24.167", "    105"},
        {0b111, 14, 63, "2400", "12.083", "   52.5"},
        {0b011, 14, 63, "2400", "24.167", "    105"},  // bit 1 set, bit 2 clear: the 1200 table
        {0b101, 14, 63, " 512", "12.083", "   52.5"},  // bit 2 set: the 2400 table
        {0b000, 15, 0, "Err.", "Error ", "Error  "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("baud rate code " + std::to_string(c.baudCode));
        CodeplugImage image;
        writeField(image, kBaudRateField, c.baudCode);
        writeField(image, kRfWidthField, c.rf);
        writeField(image, kPllWidthField, c.pll);
        EXPECT_EQ(cellsString(rateText(image)), c.rate);
        EXPECT_EQ(cellsString(rfWidthText(image)), c.rfText);
        EXPECT_EQ(cellsString(pllWidthText(image)), c.pllText);
    }
}

}  // namespace
