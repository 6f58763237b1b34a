/*
 * Drives the Alt-F3 window through a test application and checks it from two sides: the cells on
 * the screen and the bits of the working image. A test starts the application, writes the bits it
 * needs into the image and only then opens the window, so the painted values come from those bits.
 * Key presses follow, and the tests compare the value text, the changed bits and the rest of the
 * image with a copy taken before the window was opened.
 */
#include "forms/four_line_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "codeplug/codeplug_image.h"
#include "support/image_diff.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

constexpr Cell kFourLineCorner{4, 26};  // the window's top-left frame corner
constexpr int kTop = kFourLineCorner.row, kLeft = kFourLineCorner.col;
constexpr int kValueRow[] = {3, 5, 6, 7, 8};  // window rows of the fields 0..4

// Reads eight cells from screen column 33, just right of the divider at window column 6, so
// expected texts carry blanks up to that width, as in "3 digit ".
std::string shown(TestApp& t, int field) {
    return utf8Row(*t, kTop + kValueRow[field], kLeft + 7, 8);
}
// Replaces bits 2..4 and keeps the others: code 4 on 0xE3 gives 0xF3. The code must lie in 0..7,
// because it is not masked and 8 would spill into bit 5.
void setNumberLength(App& app, int code) {
    app.working[kOffFourLine] = static_cast<std::uint8_t>((app.working[kOffFourLine] & ~0x1C) | code << 2);
}

TEST(FourLineScreen, PaintsTheTemplateWithTheValuesOfTheImage) {
    TestApp t;
    t.start();
    t->working[kOffFourLine] = 0x40 | 2 << 2;  // FF disabled, 4 digits
    t->working[kOffLfCheck] |= 0x10;
    t.press(kKeyAltF3);
    static const char* const kText[] = {
        "╔═[A-F3]═══════════════╗",  //
        "║4 line display message║",  //
        "╟─────┬────────────────╢",  //
        "║ No. │4 digit         ║",  //
        "╟─────┼────────────────╢",  //
        "║<BEL>│Enable          ║",  //
        "║<FF> │Disable         ║",  //
        "║<CR> │Enable          ║",  //
        "║<LF> │No Check        ║",  //
        "╚═════╧════════════════╝",
    };
    // The attribute strings have 25 letters for a window 24 wide: the last is the cell right of
    // the frame, which the top row lacks.
    const std::string value = "FTTTTTF" + std::string(16, 'V') + "FS";
    const std::string line = std::string(24, 'F') + "S";
    const std::string kAttrs[] = {
        std::string(24, 'F'),
        "F" + std::string(22, 'T') + "FS",
        line,
        "FTTTTTF*******" + std::string(9, 'V') + "FS",  // the focus is on " No. "
        line,
        value,
        value,
        value,
        value,
        line,
    };
    expectWindow(*t, kFourLineCorner, 24, kText, kAttrs);
}

// Codes 0..3 show 2 to 5 digits and 4 shows Disable, as do 5..7. A step up from 4 or above lands
// on 0; a step down from 0 or from 5..7 lands on 4.
TEST(FourLineScreen, NumberLengthStepsOverFiveCodesAndLeavesTheOtherBits) {
    struct Case {
        int from;
        Key key;
        int to;
        const char* shownBefore;
        const char* shownAfter;
    };
    static const Case kCases[] = {
        {0, kKeyIns, 1, "2 digit ", "3 digit "},       {2, asciiKey('+'), 3, "4 digit ", "5 digit "},
        {3, kKeySpace, 4, "5 digit ", "Disable "},     {4, kKeyIns, 0, "Disable ", "2 digit "},
        {0, kKeyDel, 4, "2 digit ", "Disable "},       {3, asciiKey('-'), 2, "5 digit ", "4 digit "},
        {5, kKeyIns, 0, "Disable ", "2 digit "},       {6, kKeyIns, 0, "Disable ", "2 digit "},
        {7, asciiKey('+'), 0, "Disable ", "2 digit "}, {5, kKeyDel, 4, "Disable ", "Disable "},
        {6, kKeyDel, 4, "Disable ", "Disable "},       {7, asciiKey('-'), 4, "Disable ", "Disable "},
        {1, kKeyEnter, 1, "3 digit ", "3 digit "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        // 0xE3 holds the bits outside the mask 0x1C, so a step that set or cleared a neighbour
        // fails in one of the two runs.
        for (std::uint8_t others : {0x00, 0xE3}) {
            TestApp t;
            t.start();
            t->working[kOffFourLine] = others;
            setNumberLength(*t, c.from);
            const CodeplugImage before = t->working;
            t.press(kKeyAltF3);
            EXPECT_EQ(shown(t, 0), c.shownBefore);
            t.press(c.key);
            EXPECT_EQ(t->working[kOffFourLine] >> 2 & 7, c.to);
            EXPECT_EQ(changesOutside(before, t->working, {{kOffFourLine, 0x1C}}), "");
            EXPECT_EQ(shown(t, 0), c.shownAfter);
        }
    }
}

TEST(FourLineScreen, EveryValueKeyInvertsTheBitOfAControlCharacter) {
    struct Case {
        const char* label;
        int field;
        int offset;
        std::uint8_t bit;
        const char* clear;
        const char* set;
    };
    static const Case kCases[] = {
        {"BEL", 1, kOffFourLine, 0x80, "Enable  ", "Disable "},
        {"FF", 2, kOffFourLine, 0x40, "Enable  ", "Disable "},
        {"CR", 3, kOffFourLine, 0x20, "Enable  ", "Disable "},
        {"LF", 4, kOffLfCheck, 0x10, "Check LF", "No Check"},
    };
    for (const Case& c : kCases) {
        for (Key key : valueKeys()) {
            SCOPED_TRACE(std::string(c.label) + " key " + std::to_string(key));
            TestApp t;
            t.start();
            // Only the tested bit is clear, 0x7F for BEL, so one press must give exactly 0xFF.
            t->working[c.offset] = static_cast<std::uint8_t>(~c.bit);
            const CodeplugImage before = t->working;
            t.press(kKeyAltF3);
            for (int i = 0; i < c.field; ++i) t.press(kKeyDown);
            EXPECT_EQ(shown(t, c.field), c.clear);
            t.press(key);
            EXPECT_EQ(t->working[c.offset], 0xFF);
            EXPECT_EQ(changesOutside(before, t->working, {{c.offset, c.bit}}), "");
            EXPECT_EQ(shown(t, c.field), c.set);
            t.press(key);
            EXPECT_EQ(t->working, before);
            EXPECT_EQ(shown(t, c.field), c.clear);
        }
    }
}

}  // namespace
