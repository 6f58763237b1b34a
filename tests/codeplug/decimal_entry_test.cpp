/*
 * Checks how seven typed cells become a number and how a number beyond the 21-bit limit is cut
 * down.
 */
#include "codeplug/decimal_entry.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Reads exactly seven characters, so a shorter text must be padded with blanks or zeros.
std::array<std::uint8_t, 7> cells(std::string_view s) {
    std::array<std::uint8_t, 7> out{};
    for (std::size_t i = 0; i < 7; ++i) out[i] = static_cast<std::uint8_t>(s[i]);
    return out;
}

TEST(DigitsToNumber, BlanksCountAsZero) {
    EXPECT_EQ(DigitsToNumber(cells("      7")), 7u);
    EXPECT_EQ(DigitsToNumber(cells("0500000")), 500000u);
    EXPECT_EQ(DigitsToNumber(cells("9999999")), 9999999u);
}

TEST(RangeRule, DropsTheFirstDigitOfTooLargeNumbers) {
    struct Case {
        const char* in;
        const char* out;
        std::uint32_t value;
    };
    static const Case cases[] = {
        {"2097151", "2097151", 2097151},
        {"2097152", "0097152", 97152},
        {"9999999", "0999999", 999999},
        {"5000001", "0000001", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto d = cells(c.in);
        // The rule rewrites the cells as well as returning the value: 2097152 is one above the
        // limit, so its first digit becomes 0 and 97152 remains.
        EXPECT_EQ(applyRangeRule(d), c.value);
        EXPECT_EQ(d, cells(c.out));
    }
}

}  // namespace
