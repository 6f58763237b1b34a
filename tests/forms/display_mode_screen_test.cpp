/*
 * Checks the table window in which one of sixteen display modes is chosen, pressing keys and
 * reading back the image, the focus and the attribute letters. Modes count from 0 in the image and
 * from 1 in the heading. The index of the focused field stands for a mode, so a key that steps the
 * mode moves the focus with it. Tests write the mode after start-up and before Ctrl-F6, because
 * opening the window places the focus from it. The last test carries the chosen mode over to a map
 * screen, whose message type labels depend on it.
 */
#include "forms/display_mode_screen.h"

#include <gtest/gtest.h>

#include "app/screen_switch.h"
#include "codeplug/codeplug_image.h"
#include "support/image_diff.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

constexpr Cell kDisplayModeCorner{3, 1};  // the window's top-left frame corner
constexpr int kTop = kDisplayModeCorner.row, kLeft = kDisplayModeCorner.col;
constexpr int kCols = 77;  // frame, 74 columns of text, frame and shadow

/// Start-up, then the screen opened with Ctrl-F6 at mode m.
void openAtMode(TestApp& t, int m) {
    t.start();
    writeDisplayMode(t->working, m);
    t.press(kKeyCtrlF6);
}

/// The attribute letters of the heading row with the mode columns given.
std::string headingAttrs(int chosen, int focused, char frame = 'F') {
    // An argument of -1 matches no column, and the focus letters win where both arguments name the
    // same one. The row adds up to 1 + 26 + 16 * 3 + 2 = 77 letters, which is kCols.
    std::string s = frame + std::string(26, 'T');
    for (int k = 0; k < 16; ++k) s += frame + std::string(k == focused ? "**" : k == chosen ? "CC" : "VV");
    return s + frame + "S";
}

TEST(DisplayModeScreen, PaintsTheTableOfModesWithTheCurrentOneFocused) {
    TestApp t;
    openAtMode(t, 4);
    static const char* const kText[] = {
        "╔═[C-F6]═══════════════════╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╤══╗ ",
        "║Read Message Display Mode.│ 1│ 2│ 3│ 4│ 5│ 6│ 7│ 8│ 9│10│11│12│13│14│15│16║ ",
        "╟─────────────────────┬Type┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──╢╗",
        "║Character display per│0--7│15│15│15│15│15│15│15│15│15│15│15│15│15│15│15│15║║",
        "║line.                │8--B│14│14│14│14│14│14│14│14│14│14│14│14│14│14│14│14║║",
        "║                     │C--F│14│14│14│14│14│14│14│14│14│14│14│14│14│14│14│14║║",
        "╟─────────────────────┼Type┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──╢║",
        "║Length of the message│0--7│ 2│ 2│ 3│ 3│ 1│ 1│ 1│ 1│ 2│ 2│ 3│ 3│ 1│ 1│ 1│ 1║║",
        "║tag number.          │8--B│ 2│ 2│ 3│ 3│ 1│ 1│ 1│ 1│ 4│ 4│ 4│ 4│ 0│ 0│ 0│ 0║║",
        "║                     │C--F│ 4│ 2│ 4│ 3│ 0│ 2│ 0│ 3│ 4│ 2│ 4│ 3│ 0│ 2│ 0│ 3║║",
        "╚═════════════════════╧════╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╧══╝║",
    };
    const std::string line = std::string(23, 'F') + "TTTT" + std::string(16 * 3 + 1, 'F') + "S";
    // Rows of the number table differ only in the letter of their digits: G for types 0--7, T for
    // the other two groups. Starting from std::string("F") makes each + append a letter instead of
    // adding two chars.
    auto numbers = [](char digits) {
        std::string s = "F" + std::string(21, 'T') + "FTTTT";
        for (int k = 0; k < 16; ++k) s += std::string("F") + digits + digits;
        return s + "FS";
    };
    const std::string kAttrs[] = {
        std::string(76, 'F') + "D",
        headingAttrs(-1, 4),
        line,
        numbers('G'),
        numbers('T'),
        numbers('T'),
        line,
        numbers('G'),
        numbers('T'),
        numbers('T'),
        std::string(76, 'F') + "S",
    };
    for (int r = 0; r < 11; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(utf8Row(*t, kTop + r, kLeft, kCols), kText[r]);
        EXPECT_EQ(attrLetters(*t, kTop + r, kLeft, kCols), kAttrs[r]);
    }
}

TEST(DisplayModeScreen, ValueKeysAndArrowsStepTheModeWithWrapAround) {
    struct Case {
        const char* label;
        int from;
        Key key;
        int to;
    };
    // The labels count modes from 1 but `from` and `to` count from 0, so 16 to 1 is written as 15
    // to 0.
    static const Case kCases[] = {
        {"Right on 16 selects 1", 15, kKeyRight, 0},
        {"Left on 1 selects 16", 0, kKeyLeft, 15},
        {"Down steps up", 6, kKeyDown, 7},
        {"Up steps down", 6, kKeyUp, 5},
        {"Insert steps up", 15, kKeyIns, 0},
        {"plus steps up", 3, asciiKey('+'), 4},
        {"Space steps up", 3, kKeySpace, 4},
        {"Delete steps down", 0, kKeyDel, 15},
        {"minus steps down", 9, asciiKey('-'), 8},
        {"Enter does nothing", 9, kKeyEnter, 9},
        {"a letter does nothing", 9, asciiKey('x'), 9},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        TestApp t;
        openAtMode(t, c.from);
        t.press(c.key);
        EXPECT_EQ(readDisplayMode(t->working), c.to);
        EXPECT_EQ(t->focus.field, c.to);
        EXPECT_EQ(t->focus.screenId, ScreenId::displayMode);
    }
}

// The mode's four bits are spread over four bytes, highest first: bit 6 of 0xCF, 0xD0 and 0xD2,
// then bit 7 of 0xD5. Mode 8 is binary 1000, so 0xCF stays 0xFF while the others become 0xBF, 0xBF
// and 0x7F. Going between 7 and 8 flips all four bits; 4 to 5 flips just the one in 0xD5.
TEST(DisplayModeScreen, ChangesOnlyTheFourModeBits) {
    struct Case {
        int from, to;
        Key key;
        std::uint8_t cf, d0, d2, d5;  // bytes 0xCF, 0xD0, 0xD2, 0xD5 afterwards
    };
    // Every other bit of the four bytes is set, so a change of any of them shows.
    static const Case kCases[] = {
        {7, 8, kKeyIns, 0xFF, 0xBF, 0xBF, 0x7F},
        {8, 7, kKeyDel, 0xBF, 0xFF, 0xFF, 0xFF},
        {4, 5, kKeyRight, 0xBF, 0xFF, 0xBF, 0xFF},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.from);
        TestApp t;
        t.start();
        // The bytes are filled before writeDisplayMode clears the zero bits of the mode; in the
        // other order the image would hold mode 15.
        for (int off : {0xCF, 0xD0, 0xD2, 0xD5}) t->working[off] = 0xFF;
        writeDisplayMode(t->working, c.from);
        const CodeplugImage before = t->working;
        t.press(kKeyCtrlF6);
        t.press(c.key);
        EXPECT_EQ(readDisplayMode(t->working), c.to);
        EXPECT_EQ(t->working[0xCF], c.cf);
        EXPECT_EQ(t->working[0xD0], c.d0);
        EXPECT_EQ(t->working[0xD2], c.d2);
        EXPECT_EQ(t->working[0xD5], c.d5);
        EXPECT_EQ(
            changesOutside(before, t->working, {{0xCF, 0x40}, {0xD0, 0x40}, {0xD2, 0x40}, {0xD5, 0x80}}), "");
    }
}

TEST(DisplayModeScreen, CtrlF6PutsTheFocusOnTheCurrentModesColumn) {
    TestApp t;
    openAtMode(t, 9);
    EXPECT_EQ(t->focus.field, 9);
    // The mode numbers start at window column 28 and repeat every 3 cells, so index 9 is at 28 +
    // 27 = 55 and reads 10.
    EXPECT_EQ(utf8Row(*t, kTop + 1, kLeft + 28 + 3 * 9, 2), "10");
    EXPECT_EQ(attrLetters(*t, kTop + 1, kLeft, kCols), headingAttrs(-1, 9));
}

TEST(DisplayModeScreen, TheFocusFollowsTheModeAndEntry15ComesWithTheNextPaint) {
    TestApp t;
    openAtMode(t, 4);
    t.press(kKeyRight);
    // Between paints the focus alone marks the current mode; the old column is a plain value.
    EXPECT_EQ(attrLetters(*t, kTop + 1, kLeft, kCols), headingAttrs(-1, 5));
    t.press(kKeyCtrlF1);  // painted again, inactive, without the focus
    EXPECT_EQ(attrLetters(*t, kTop + 1, kLeft, kCols), headingAttrs(5, -1, 'I'));
}

TEST(DisplayModeScreen, AModeChangedElsewhereShowsAtTheNextPaintAndTheNextKeyStepsFromIt) {
    TestApp t;
    openAtMode(t, 2);
    writeDisplayMode(t->working, 11);  // as a pager read does
    repaintCurrentScreen(*t);
    // A repaint marks mode 11 as chosen but leaves the focus on column 2. The next Right counts
    // from the image, giving 12 and not 3, and brings the focus back to the mode.
    EXPECT_EQ(t->focus.field, 2);
    EXPECT_EQ(attrLetters(*t, kTop + 1, kLeft, kCols), headingAttrs(11, 2));
    t.press(kKeyRight);
    EXPECT_EQ(readDisplayMode(t->working), 12);
    EXPECT_EQ(t->focus.field, 12);
}

TEST(DisplayModeScreen, MapScreensLabelMessageTypesByTheChosenMode) {
    TestApp t;
    t.start();
    // Only the low nibble, the message type, is replaced: 8 for slot A1 and C for slot A2, which
    // fall in two different type groups of the table.
    modeSetting(t->working, 0, 0, 0) =
        static_cast<std::uint8_t>((modeSetting(t->working, 0, 0, 0) & 0xF0) | 0x8);
    modeSetting(t->working, 0, 1, 0) =
        static_cast<std::uint8_t>((modeSetting(t->working, 0, 1, 0) & 0xF0) | 0xC);
    writeDisplayMode(t->working, 8);
    t.press(kKeyCtrlF6);
    // Between modes 8 and 12 the table's tag number length for both types drops from 4 to 0, while
    // the line stays at 14 characters. The labels expected below end in 140, so they depend on the
    // mode reached by these keys.
    for (int i = 0; i < 4; ++i) t.press(kKeyRight);
    ASSERT_EQ(readDisplayMode(t->working), 12);
    t.press(kKeyCtrlF1);
    // Mode A's message types are on window row 7, slot A(s + 1) from column 8 + 11s.
    EXPECT_EQ(utf8Row(*t, 5 + 7, 3 + 8, 10), "8.Digit140");
    EXPECT_EQ(utf8Row(*t, 5 + 7, 3 + 19, 10), "C.Digit140");
}

}  // namespace
