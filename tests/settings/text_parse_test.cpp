/*
 * Checks the parsers that turn typed text into unsigned numbers, hexadecimal bytes and decimal
 * fractions, and the helpers that strip blanks and units from around a value. The cases lie at the
 * edges of what is accepted. The parsers for unsigned numbers and hexadecimal bytes must also
 * leave the caller's variable untouched when they refuse a text.
 */
#include "settings/text_parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(TextParse, UnsignedNumbersAreDigitsUpToThirtyTwoBits) {
    static const struct {
        const char* text;
        // 4294967295 is the largest 32-bit number; one more is refused instead of wrapping round
        // to 0.
        std::optional<std::uint32_t> value;
    } kCases[] = {
        {"0", 0u},
        {"0042", 42u},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"", std::nullopt},
        {"+1", std::nullopt},
        {"1 ", std::nullopt},
        {"12a", std::nullopt},
        {"-0", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        // No case has the value 7, so the preset shows both that a success stores its number and
        // that a refusal stores nothing.
        std::uint32_t v = 7;
        EXPECT_EQ(parseUnsigned(c.text, &v), c.value.has_value());
        EXPECT_EQ(v, c.value.value_or(7)) << "left alone when it is no number";
    }
}

TEST(TextParse, HexBytesHaveOneOrTwoDigitsWithOrWithoutTheirPrefix) {
    static const struct {
        const char* text;
        // The prefix is no digit itself and needs one after it, so "0x" is refused, and three
        // digits are too many with or without it.
        std::optional<unsigned> value;
    } kCases[] = {
        {"0x3E", 0x3Eu},      {"0X3e", 0x3Eu},      {"3E", 0x3Eu},           {"f", 0x0Fu},
        {"00", 0u},           {"0x", std::nullopt}, {"0x100", std::nullopt}, {"100", std::nullopt},
        {"zz", std::nullopt}, {"", std::nullopt},   {"0xg", std::nullopt},   {"-1", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        unsigned v = 7;
        EXPECT_EQ(parseHexByte(c.text, &v), c.value.has_value());
        EXPECT_EQ(v, c.value.value_or(7));
    }
}

TEST(TextParse, DecimalsHaveAWholePartAndUpToTheirDecimalsAfterThePoint) {
    static const struct {
        const char* text;
        bool ok;
        std::uint32_t whole, fraction;
        // The count of decimals keeps the zeros that the fraction loses as a number: "152.0840"
        // gives 840 with 4 decimals, which is .0840 and not .840.
        int decimals;
    } kCases[] = {
        {"152", true, 152, 0, 0},      {"152.84", true, 152, 84, 2}, {"152.0840", true, 152, 840, 4},
        {"0.5", true, 0, 5, 1},        {"152.", false, 0, 0, 0},     {".5", false, 0, 0, 0},
        {"152.84001", false, 0, 0, 0}, {"1.2.3", false, 0, 0, 0},    {"15 2", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        DecimalNumber n;
        ASSERT_EQ(parseDecimal(c.text, 4, &n), c.ok);
        // After a refusal the content of n is left unchecked, so callers can't count on it.
        if (!c.ok) continue;
        EXPECT_EQ(n.whole, c.whole);
        EXPECT_EQ(n.fraction, c.fraction);
        EXPECT_EQ(n.decimals, c.decimals);
    }
}

TEST(TextParse, TrimAndUnitsLeaveTheValue) {
    EXPECT_EQ(trim(" \t9.1667 ms\t "), "9.1667 ms");
    EXPECT_EQ(trim("\r x\r", " \t\r"), "x");
    EXPECT_EQ(trim("\r x\r"), "\r x\r") << "CR is no blank unless asked for";
    // The second argument is a set of characters to strip from both ends in any mix; the space
    // inside "User set" stays.
    EXPECT_EQ(trim("\" User set\"", "\" "), "User set");
    static const struct {
        const char* text;
        const char* value;
    } kUnits[] = {
        {"32 seconds", "32"}, {"32second", "32"}, {"32 s", "32"},
        {"s", "s"},           {"32", "32"},       {"32 sec", "32 sec"},
    };
    for (const auto& c : kUnits) {
        SCOPED_TRACE(c.text);
        // A unit goes together with the blank before it, but only when a value remains: "s" alone
        // is kept. "32 sec" is kept whole because "sec" is not in the list.
        EXPECT_EQ(withoutUnit(c.text, {"seconds", "second", "s"}), c.value);
    }
}
