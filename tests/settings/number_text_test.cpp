// The numbers as the image tool writes them: seven digits as the screens show cap codes and
// serial numbers, and one byte in hexadecimal.

#include "settings/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(NumberText, SevenDigitsAreZeroFilledAndNeverCut) {
    static const struct {
        std::uint32_t value;
        const char* text;
    } kCases[] = {
        {0, "0000000"},
        {8, "0000008"},
        {2'097'151, "2097151"},
        {4'194'303, "4194303"},
        {9'999'999, "9999999"},
        {10'000'000, "10000000"},
        {4'294'967'295u, "4294967295"},
    };
    for (const auto& c : kCases) EXPECT_EQ(sevenDigits(c.value), c.text) << c.value;
}

TEST(NumberText, HexByteIsTheLowByteInUpperCase) {
    static const struct {
        unsigned value;
        const char* text;
    } kCases[] = {
        {0x00, "0x00"}, {0x0A, "0x0A"},  {0x3E, "0x3E"},
        {0xFF, "0xFF"}, {0x1AB, "0xAB"}, {0xFFFFFFFFu, "0xFF"},
    };
    for (const auto& c : kCases) EXPECT_EQ(hexByte(c.value), c.text) << c.value;
}

}  // namespace
