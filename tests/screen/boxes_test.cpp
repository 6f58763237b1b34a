/*
 * Draws windows, plain boxes, numbers and the main frame into a Screen and reads the cells back,
 * characters and attributes apart. The box and number drawing tests start from desktop(), a blank
 * screen in one colour, so a cell that was left alone shows up as a space with attribute 0x80. The
 * last test paints through a started TestApp instead and compares rows.
 */
#include "screen/boxes.h"

#include <gtest/gtest.h>

#include "screen/main_frame.h"
#include "screen/number_writers.h"
#include "screen/text_block.h"
#include "support/test_app.h"

namespace {

constexpr std::uint8_t kHalf = 0xDF;

Screen desktop() {
    Screen s;
    s.attributes.useColour();
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) s.text.put({r, c}, ' ', s.attr(kAttrDesktop));
    return s;
}

std::string chars(const Screen& s, int row, int col, int n) {
    std::string out;
    for (int c = col; c < col + n; ++c) out += static_cast<char>(s.text.ch({row, c}));
    return out;
}

TEST(DrawWindow, DrawsFrameTextAndShadow) {
    Screen s = desktop();
    setWindowColours(s, ScreenId::map1, ScreenId::map1);
    constexpr auto text = textBlock<3>("abc", "def");
    // The corner {2, 4} belongs to the frame. With 2 x 3 text cells the frame takes rows 2..5 and
    // columns 4..8, the right shadow column 9 on rows 3..5, and the bottom shadow row 6 on columns
    // 5..9.
    drawWindow(s, {2, 4}, 2, 3, text.cells);
    EXPECT_EQ(chars(s, 2, 4, 5), "\xC9\xCD\xCD\xCD\xBB");
    // The literal is split because a, b and c are hexadecimal digits and would be taken into the
    // escape before them.
    EXPECT_EQ(chars(s, 3, 4, 6),
              "\xBA"
              "abc\xBA ");
    EXPECT_EQ(chars(s, 5, 4, 6), "\xC8\xCD\xCD\xCD\xBC ");
    EXPECT_EQ(chars(s, 6, 4, 7), " \xDF\xDF\xDF\xDF\xDF ");
    EXPECT_EQ(s.text.attr({2, 4}), 0x3E);  // active frame
    EXPECT_EQ(s.text.attr({3, 5}), 0x3B);  // template text
    EXPECT_EQ(s.text.attr({3, 9}), 0x08);  // right shadow
    EXPECT_EQ(s.text.attr({2, 9}), 0x80);  // the top row has no shadow cell
    EXPECT_EQ(s.text.attr({6, 5}), 0x80);  // bottom shadow: old background, black foreground
    EXPECT_EQ(s.text.attr({6, 4}), 0x80);
    EXPECT_EQ(s.text.ch({6, 4}), ' ');
}

TEST(DrawWindow, BlanksHalfBlocksOfAnEarlierShadowInItsShadowColumn) {
    Screen s = desktop();
    setWindowColours(s, ScreenId::map2, ScreenId::map1);
    constexpr auto text = textBlock<3>("abc", "def");
    drawWindow(s, {2, 4}, 2, 3, text.cells);  // bottom shadow on row 6, columns 5..9
    drawWindow(s, {4, 1}, 2, 3, text.cells);  // right shadow in column 6, rows 5..7
    // The first window's shadow left a half block here. Under attribute 0x08 it would still show
    // its upper half in dark grey, so the character is blanked as well.
    EXPECT_EQ(s.text.ch({6, 6}), ' ');
    EXPECT_EQ(s.text.attr({6, 6}), 0x08);
    EXPECT_EQ(s.text.ch({6, 7}), kHalf);   // outside the new shadow: unchanged
    EXPECT_EQ(s.text.attr({4, 1}), 0x38);  // inactive frame
}

TEST(DrawPlainBox, ShadowStartsOnItsSecondRow) {
    Screen s = desktop();
    s.box = {.frame = 0, .text = 0x1F, .shadow = 0x07};
    constexpr auto text = textBlock<2>("ab", "cd", "ef");
    // There is no frame, so the text itself starts at {3, 3} and fills rows 3..5 of columns 3 and
    // 4. The shadow takes column 5 from row 4 on, then row 6.
    drawPlainBox(s, {3, 3}, 3, 2, text.cells);
    EXPECT_EQ(chars(s, 3, 3, 3), "ab ");
    EXPECT_EQ(s.text.attr({3, 5}), 0x80);
    EXPECT_EQ(s.text.attr({4, 5}), 0x07);
    EXPECT_EQ(s.text.attr({5, 5}), 0x07);
    EXPECT_EQ(chars(s, 6, 3, 3), " \xDF\xDF");
}

TEST(ToDecimal, ConvertsByWeightTables) {
    static const std::uint32_t values[] = {0, 7, 9, 10, 99, 4096, 65535, 1048576, 2097151, 4194303, 8388607};
    for (std::uint32_t v : values) {
        SCOPED_TRACE(v);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%u", v);
        std::uint32_t expect = 0;
        // One decimal digit goes into four bits, so 4096 becomes 0x4096. The largest value has
        // seven digits, which need 28 of the 32 bits.
        for (const char* p = buf; *p; ++p) expect = expect << 4 | static_cast<std::uint32_t>(*p - '0');
        EXPECT_EQ(toPackedBcd(v), expect);
    }
}

TEST(ShowSerialNumber, ShowsSevenDigitsWithLeadingZeros) {
    struct Case {
        std::uint32_t word;
        const char* digits;
    };
    // The number shown is the 24-bit word without its two low bits: 0xFFFFFF >> 2 is 4194303 and 7
    // >> 2 is 1.
    static const Case cases[] = {{0x000000, "0000000"}, {0xFFFFFF, "4194303"}, {0x000007, "0000001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        Screen s = desktop();
        CodeplugImage img{};
        writeWord24(img, kOffSerialNumber, c.word);
        showSerialNumber(s, img, {0, 3}, s.attr(kAttrTitle));
        EXPECT_EQ(chars(s, 0, 3, 7), c.digits);
    }
}

TEST(PutCapCode, ShowsFlagAndAddress) {
    Screen s = desktop();
    CodeplugImage img{};
    // The address sits above the three low bits, and bit 0 set shows as DSB. putCapCode() is not
    // given the image, so loadRegister() has to run before it.
    writeWord24(img, 3, (1234567u << 3) | 1);
    loadRegister(s, img, 3);
    putCapCode(s, {7, 10});
    EXPECT_EQ(chars(s, 7, 10, 10), "DSB1234567");
    EXPECT_EQ(s.text.attr({7, 10}), 0x39);
    EXPECT_EQ(s.text.attr({7, 13}), 0x3F);
}

TEST(NumberWriters, HexDigitsKeepAttributes) {
    Screen s = desktop();
    putHex4(s, {2, 0}, 0x03BC);
    EXPECT_EQ(chars(s, 2, 0, 4), "03BC");
    EXPECT_EQ(s.text.attr({2, 0}), 0x80);
}

TEST(MainFrame, PaintsTitleMenuDesktopAndKeyBar) {
    TestApp t;
    t.start();
    EXPECT_EQ(t.rowText(0),
              "SN:0000000   Brindlecot RV417K Pager Programming   Ver 6.07bate   Dealer:0000000");
    EXPECT_EQ(t.rowText(1, 0, 31), " File  Options  Program  System");
    std::string menuAttrs(80, '\x70');
    for (int c : {1, 7, 16, 25}) menuAttrs[static_cast<std::size_t>(c)] = '\x7C';
    EXPECT_EQ(t.rowAttrs(1), menuAttrs);
    EXPECT_EQ(t.rowText(24),
              "F1      F2 Save F3Save+1F4 Read F5      F6      F7      F8      F9      F10 Quit");
    // The key bar has ten slots of 8 columns, so F10 starts at column 72: three cells of key name,
    // then the label.
    EXPECT_EQ(t.rowAttrs(24, 72, 4), "\x1E\x1E\x1E\x17");
    EXPECT_EQ(t.rowAttrs(24, 0, 10), "\x1E\x1E\x17\x17\x17\x17\x17\x17\x1E\x1E");
    EXPECT_EQ(t->screen.text.attr({23, 0}), 0x80);
}

}  // namespace
