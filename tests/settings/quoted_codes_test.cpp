// Character codes in double quotes: every code written and read back, the escapes, the code
// page 437 characters typed as they are, and the texts that are refused.

#include "settings/quoted_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/screen_texts.h"

namespace {

TEST(QuotedCodes, EveryCodeReadsBackAsItIsWritten) {
    // Collects the codes for one text of all 256, where each escape must end at the right place
    // although more characters follow.
    std::vector<std::uint8_t> all;
    for (unsigned c = 0; c < 256; ++c) {
        const std::vector<std::uint8_t> one{static_cast<std::uint8_t>(c)};
        const std::string text = quoteCodes(one);
        SCOPED_TRACE(text);
        // Codes above 0x7E fail here whether char is signed or not: as negative values they are
        // below 0x20, otherwise above 0x7E.
        for (const char ch : text)
            EXPECT_TRUE(ch >= 0x20 && ch <= 0x7E) << "a text line holds printable ASCII";
        std::vector<std::uint8_t> back;
        std::string why;
        ASSERT_TRUE(parseQuotedCodes(text, &back, &why)) << why;
        EXPECT_EQ(back, one);
        all.push_back(one[0]);
    }
    std::vector<std::uint8_t> back;
    std::string why;
    ASSERT_TRUE(parseQuotedCodes(quoteCodes(all), &back, &why)) << why;
    EXPECT_EQ(back, all);
}

TEST(QuotedCodes, PrintableCodesStandAsTheyAreAndTheOthersAsHexEscapes) {
    // The table takes both sides of each limit: 0x1F and 0x7F are escaped, the blank and ~ are
    // not. The quote and the backslash are printable but get a backslash, because bare they would
    // end the value or begin an escape.
    static const struct {
        std::vector<std::uint8_t> codes;
        std::string text;
    } kCases[] = {
        {{}, R"("")"},
        {{0x00}, R"("\x00")"},
        {{0x1F}, R"("\x1F")"},
        {{0x20}, R"(" ")"},
        {{'"'}, R"("\"")"},
        {{'\\'}, R"("\\")"},
        {{'~'}, R"("~")"},
        {{0x7F}, R"("\x7F")"},
        {{0xE1, 0xFF}, R"("\xE1\xFF")"},
        {{'N', 'o', '.', ' ', '#', '1'}, R"("No. #1")"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(quoteCodes(c.codes), c.text);
    }
}

// Besides the escapes, any character of code page 437 stands for its code, as the screens
// show it: what show prints can be typed back between quotes.
TEST(QuotedCodes, ReadsEscapesInAnyCaseAndCodePage437Characters) {
    // The raw strings pass their backslashes on to the parser. An escape takes exactly two hex
    // digits, so \xA1BC is the code 0xA1 and the letters B and C. The no-break space stands for
    // 0xFF, which keeps it apart from the blank, 0x20.
    static const struct {
        const char* text;
        std::vector<std::uint8_t> codes;
    } kCases[] = {
        {R"("")", {}},
        {R"("\x4a\x4A")", {0x4A, 0x4A}},
        {R"("\xA1BC")", {0xA1, 'B', 'C'}},
        {R"("\\\"")", {'\\', '"'}},
        {R"("# x")", {'#', ' ', 'x'}},
        {"\"ß░☺⌂\"", {0xE1, 0xB0, 0x01, 0x7F}},
        {"\"\u00A0\"", {0xFF}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        std::vector<std::uint8_t> codes;
        std::string why;
        ASSERT_TRUE(parseQuotedCodes(c.text, &codes, &why)) << why;
        EXPECT_EQ(codes, c.codes);
    }
}

// Code 0 shows as a blank, as 0x20 does; the quote and the backslash need their escapes.
TEST(QuotedCodes, EveryGlyphAsShowPrintsItReadsBackAsItsCode) {
    for (unsigned c = 1; c < 256; ++c) {
        if (c == '"' || c == '\\') continue;
        const std::uint8_t code = static_cast<std::uint8_t>(c);
        // One cell becomes its glyph, which may take several bytes in UTF-8. Two codes with the
        // same glyph could not both read back.
        const std::string text = "\"" + cellsText(&code, 1) + "\"";
        SCOPED_TRACE(text);
        std::vector<std::uint8_t> codes;
        std::string why;
        ASSERT_TRUE(parseQuotedCodes(text, &codes, &why)) << why;
        EXPECT_EQ(codes, std::vector<std::uint8_t>{code});
    }
}

TEST(QuotedCodes, RefusalsSayWhatIsWrong) {
    // The opening and the closing quote must be two characters, the first and the last of the
    // text, so a single quote is refused. In "a\" the last quote counts as the closing one, which
    // leaves the backslash alone. The x must be lower case and two hex digits must follow; a sign,
    // as in \x+1, is no digit.
    static const struct {
        const char* text;
        std::string why;
    } kCases[] = {
        {"HELLO", "the value must be written in double quotes"},
        {"\"", "the value must be written in double quotes"},
        {"\"abc", "the value must be written in double quotes"},
        {"abc\"", "the value must be written in double quotes"},
        {" \"a\" ", "the value must be written in double quotes"},
        {R"("a"b")", R"(a double quote inside the value must be written \")"},
        {R"("a\")", "the value ends with a lone backslash"},
        {R"("\q")", R"(unknown escape \q (use \", \\ or \xNN))"},
        {R"("\X41")", R"(unknown escape \X (use \", \\ or \xNN))"},
        {R"("\x")", R"(unknown escape \x (use \", \\ or \xNN))"},
        {R"("\x4")", R"(unknown escape \x (use \", \\ or \xNN))"},
        {R"("\x4G")", R"(unknown escape \x (use \", \\ or \xNN))"},
        {R"("\x+1")", R"(unknown escape \x (use \", \\ or \xNN))"},
        {"\"€\"", "the character \"€\" is not in code page 437 (write it as \\xNN)"},
        {"\"\t\"", "the character \"\t\" is not in code page 437 (write it as \\xNN)"},
        {"\"a\xC3\"", "the character \"\xC3\" is not in code page 437 (write it as \\xNN)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        std::vector<std::uint8_t> codes;
        std::string why;
        EXPECT_FALSE(parseQuotedCodes(c.text, &codes, &why));
        // The whole message is compared, including the character it quotes; for a broken UTF-8
        // sequence that is the byte itself, 0xC3.
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace
