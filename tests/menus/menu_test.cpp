/*
 * Drives the pull-down menus of a test app, through key presses or by calling openMenu directly,
 * and compares text screen, focus and menu state with copies taken beforehand. A fixture starts a
 * new app for each test; cases that need a clean or monochrome app start their own. The cases
 * inside one test mostly share an app, so they close the menu with Esc before the next case takes
 * its reference picture. Expected box text is written in UTF-8 and converted to CP437, because the
 * screen holds CP437 bytes.
 */
#include "menus/menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/focus.h"
#include "app/screen_switch.h"
#include "charset/cp437.h"
#include "charset/utf8.h"
#include "codeplug/default_image.h"
#include "menus/menu_layout.h"
#include "screen/number_writers.h"
#include "screen/screen_layout.h"
#include "shell/lifecycle.h"
#include "shell/screen_table.h"
#include "support/test_app.h"

namespace {

// Indexed by menu number, as is kMenuNames: the first test presses kOpenKeys[menu] and expects
// menu.open to equal that index. Both arrays need an entry for every number below kMenuCount, in
// the order of the menu numbers.
constexpr Key kOpenKeys[] = {kKeyAltF, kKeyAltO, kKeyAltP, kKeyAltS};
const char* const kMenuNames[] = {"File", "Options", "Program", "System"};

// What the rest of the program sees of the focus.
struct FocusSnapshot {
    ScreenId screenId;
    std::uint8_t field;
    Cell origin;
    FieldHandler handler;
    // The defaulted operator compares every member, so a member added here takes part in the Esc
    // check. focusOf fills the struct by position and has to follow the same order.
    bool operator==(const FocusSnapshot&) const = default;
};
// Returns copies of the values, so a snapshot stays as it was while later keys move the focus.
FocusSnapshot focusOf(const App& a) {
    return {a.focus.screenId, a.focus.field, a.focus.origin, a.focus.handler};
}

// Turns at most width characters of a UTF-8 row into one CP437 byte each. A shorter row gives a
// shorter string, which then differs from the screen text it is compared with.
std::string cp437(std::string_view utf8Row, int width) {
    std::string s;
    // i counts bytes and n counts characters: a frame character such as ─ takes three bytes in
    // UTF-8 but one screen cell, so the width limit has to be on n.
    for (std::size_t i = 0, n = 0; i < utf8Row.size() && n < static_cast<std::size_t>(width); ++n)
        s += static_cast<char>(cp437FromUnicode(nextUtf8(utf8Row, &i).value()).value());
    return s;
}

// The rows where two screens differ, as "row r col c: char/attr was -> is", for failure messages.
std::string screenDiff(const TextScreen& was, const TextScreen& is) {
    std::string out;
    // Visits the cells row by row and compares character and attribute, so a change of colour
    // alone is reported too. Equal screens give an empty string, which is what the caller expects.
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c)
            if (was.ch({r, c}) != is.ch({r, c}) || was.attr({r, c}) != is.attr({r, c})) {
                char line[96];
                std::snprintf(line, sizeof line, "row %d col %d: %02X/%02X -> %02X/%02X\n", r, c,
                              was.ch({r, c}), was.attr({r, c}), is.ch({r, c}), is.attr({r, c}));
                out += line;
            }
    return out;
}

// Builds n cells' worth of one attribute byte, in the form rowAttrs is compared with: repeat(0xF0,
// 5) is five bytes of 0xF0.
std::string repeat(std::uint8_t attr, int n) {
    return std::string(static_cast<std::size_t>(n), static_cast<char>(attr));
}

struct PullDownMenu : ::testing::Test {
    TestApp t;
    // GoogleTest builds a new fixture and runs this before each test, so t is already started when
    // a test body begins.
    void SetUp() override { t.start(); }
    // Looks the attribute up in the running app's screen, so expected values follow the attribute
    // set in use there.
    std::uint8_t attr(Attr a) const { return t.app->screen.attr(a); }
};

TEST_F(PullDownMenu, EscLeavesScreenFocusHelpPanelAndHandlerAsTheyWere) {
    // Focus places: no panel, each of the three help panel kinds of Map1, and screens
    // without a panel, the dealer and serial number window among them (not painted at start).
    static const struct {
        const char* label;
        // Pressed one after another from the focus the app starts with; an empty list stays on
        // that first field.
        std::vector<Key> keys;
    } places[] = {
        {"Map1 enable flag", {}},
        {"Map1 alerting type", {kKeyDown}},
        {"Map1 data feature", {kKeyDown, kKeyDown}},
        {"Map1 message type", {kKeyDown, kKeyDown, kKeyDown}},
        {"Map3 message type, slot A2", {kKeyCtrlF3, kKeyUp, kKeyRight}},
        {"Read message display mode", {kKeyCtrlF6}},
        {"Dealer and serial number, Serial Number", {kKeyAltZ, kKeyDown}},
        {"Power ON display title, third character", {kKeyCtrlF8, kKeyRight, kKeyRight, kKeyRight}},
        {"4-Line display setup", {kKeyAltF3, kKeyUp}},
    };
    for (const auto& p : places) {
        for (int menu = 0; menu < kMenuCount; ++menu) {
            SCOPED_TRACE(std::string(p.label) + ", " + kMenuNames[menu]);
            // A new app for each pair of place and menu, so that keys and repaints of an earlier
            // pair cannot affect this one. The fixture's t is not used here.
            TestApp a;
            a.start();
            for (Key k : p.keys) a.press(k);
            // clearFocus left the ten cells of the field the focus came from in the value
            // attribute, where the painter gives only its eight-character text that attribute:
            // start from the window as its painter leaves it.
            hideHelpPanel(*a);
            // The window is painted before the panel and the focus are shown. The message-type
            // panel lies over the top of Map1 and the focus is an attribute on the window's own
            // cells, so painting the window last would wipe out both.
            paintScreen(*a, a->focus.screenId);
            showHelpPanel(*a);
            showFocus(*a);
            const TextScreen before = a->screen.text;
            const FocusSnapshot focus = focusOf(*a);
            a.press(kOpenKeys[menu]);
            EXPECT_EQ(a->menu.open, menu);
            // While a menu is open no screen has the focus, and keys go to a different handler
            // from the field's. Both have to be put back by Esc.
            EXPECT_EQ(a->focus.screenId, kNoScreen);
            EXPECT_NE(a->focus.handler, focus.handler);
            a.press(kKeyEsc);
            // Comparing the diff with an empty string, not the bytes with each other, makes a
            // failure list the cells that changed.
            EXPECT_EQ(screenDiff(before, a->screen.text), "");
            EXPECT_EQ(focusOf(*a), focus);
            EXPECT_EQ(a->menu.open, kMenuNone);
        }
    }
}

TEST_F(PullDownMenu, OpeningRepaintsTheCurrentWindowInactiveWithoutFocusOrPanel) {
    t.press({kKeyDown, kKeyDown, kKeyDown});  // message-type panel over the top of Map1
    t.press(kKeyAltS);
    // Map1's frame corner, and the first message-type field, which had the focus.
    EXPECT_EQ(t->screen.text.attr({5, 3}), attr(kAttrFrameInactive));
    // Row 12, column 11, which is seven rows below and eight columns right of the frame corner at
    // {5, 3}. The ordinary message-type attribute there shows that the focus attribute was taken
    // off.
    EXPECT_EQ(t->screen.text.attr({5 + 5 + 2, 3 + 8}), attr(kAttrMessageType));
    EXPECT_EQ(t.rowText(2, 12, 12), std::string(12, ' '));  // the panel's top row is gone
}

TEST_F(PullDownMenu, PlainLettersOpenNoMenuFromAnEditingField) {
    const TextScreen before = t->screen.text;
    // The same letters do switch menus once a menu is open; here they reach the handler of a Map1
    // field, which must leave screen and focus alone.
    for (char c : {'f', 'o', 'p', 's', 'F', 'S'}) {
        SCOPED_TRACE(c);
        t.press(asciiKey(c));
        EXPECT_EQ(t->menu.open, kMenuNone);
        EXPECT_EQ(t->focus.screenId, ScreenId::map1);
    }
    EXPECT_EQ(t->screen.text.bytes, before.bytes);
}

TEST_F(PullDownMenu, OpeningDrawsTheBoxWithItsShadowTheBarAndTheLitTitle) {
    // Each menu's box rows as they must appear on the screen, from its top-left cell.
    static const struct {
        int menu;
        // Read at index r for each r below m.rows, so a list needs at least as many entries as its
        // box has rows, frame and separators included: 16 for File and Options, 9 for Program.
        std::vector<std::string_view> rows;
    } cases[] = {
        {kMenuFile,
         {"┌──────────────────────────┐", "│New Code plug             │", "│                          │",
          "│                          │", "├──────────────────────────┤", "│Load Power ON display text│",
          "│Save Power ON display text│", "├──────────────────────────┤", "│                          │",
          "│                          │", "│                          │", "│                          │",
          "├──────────────────────────┤", "│                          │", "│                          │",
          "└──────────────────────────┘"}},
        {kMenuOptions,
         {"┌─────────────────────────────────────┐", "│Map1 Cap Code Parameter setup Ctrl-F1│",
          "│Map2 Cap Code Parameter setup Ctrl-F2│", "│Map3 Cap Code Parameter setup Ctrl-F3│",
          "├─────────────────────────────────────┤", "│                                     │",
          "│                                     │", "│Read message display mode     Ctrl-F6│",
          "│Icon display setup parameter  Ctrl-F7│", "│Power ON display Title        Ctrl-F8│",
          "│                                     │", "├─────────────────────────────────────┤",
          "│Operation Setup               Alt-F1 │", "│RF Receiver setup             Alt-F2 │",
          "│4-Line display setup          Alt-F3 │", "└─────────────────────────────────────┘"}},
        {kMenuProgram,
         {"┌──────────────────────────────────┐", "│Save Codeplug Archive           F2│",
          "│Read Codeplug Archive           F4│", "│                                  │",
          "├──────────────────────────────────┤", "│                                  │",
          "│                                  │", "│                                  │",
          "└──────────────────────────────────┘"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kMenuNames[c.menu]);
        const PopupGeometry& m = menuBox(c.menu);
        const MenuGeometry& title = menuGeometry(c.menu);
        const TextScreen before = t->screen.text;
        openMenu(*t, c.menu);
        for (int r = 0; r < m.rows; ++r) {
            SCOPED_TRACE(r);
            // Box row r lies on screen row corner.row + r; row 0 is the top frame, so item 0 is on
            // box row 1.
            const int row = m.corner.row + r, col = m.corner.col;
            EXPECT_EQ(t.rowText(row, col, m.cols), cp437(c.rows[static_cast<std::size_t>(r)], m.cols));
            // Text attribute everywhere but on the bar of item 0; the shadow on the right.
            const std::string bar = r == 1 ? repeat(attr(kAttrMenuHighlight), m.cols - 2) : "";
            // The bar covers the inside of the box and leaves the two frame columns in the text
            // attribute. For File, 28 columns wide, that is one text byte, 26 highlight bytes and
            // one text byte.
            const std::string expected =
                r == 1 ? repeat(attr(kAttrMenuText), 1) + bar + repeat(attr(kAttrMenuText), 1)
                       : repeat(attr(kAttrMenuText), m.cols);
            EXPECT_EQ(t.rowAttrs(row, col, m.cols), expected);
            // The shadow column just right of the box is checked from the second box row down; the
            // cell beside the top frame is left out.
            if (r > 0) {
                EXPECT_EQ(t->screen.text.attr({row, col + m.cols}), attr(kAttrMenuShadow));
            }
        }
        for (int c2 = 0; c2 < kScreenCols; ++c2) {
            const bool lit = c2 >= title.titleFirstCol && c2 <= title.titleLastCol;
            const std::uint8_t was = before.attr({1, c2});
            // A lit title gets 0xF0 ORed in, which sets the whole background nibble and keeps the
            // foreground: 0x70 becomes 0xF0. The other columns of the bar must keep their
            // attribute.
            EXPECT_EQ(t->screen.text.attr({1, c2}), lit ? (was | 0xF0) : was) << "menu bar column " << c2;
        }
        // Closes the menu so that the next case takes its reference picture from a screen without
        // a box.
        t.press(kKeyEsc);
    }
}

TEST_F(PullDownMenu, ColourTitleGetsABrightBackgroundAndKeepsItsHotLetter) {
    openMenu(*t, kMenuSystem);
    // Six cells for the six letters of System. The hot letter S keeps its light red foreground,
    // giving 0xFC, and the other five are black on white, 0xF0.
    EXPECT_EQ(t.rowAttrs(1, 25, 6), "\xFC" + repeat(0xF0, 5));
}

TEST_F(PullDownMenu, MonochromeHotLetterComesBackAsThePlainMenuBarAttribute) {
    for (int menu = 0; menu < kMenuCount; ++menu) {
        SCOPED_TRACE(kMenuNames[menu]);
        TestApp mono;
        // Set before start, so that the app comes up on a monochrome terminal.
        mono.terminal.mono = true;
        mono.start();
        const MenuGeometry& m = menuGeometry(menu);
        openMenu(*mono, menu);
        // In monochrome the hot letter is 0xF0 already and the plain bar 0x70; with 0xF0 ORed in
        // both become 0xF0, so the lit title is uniform.
        EXPECT_EQ(mono.rowAttrs(1, m.titleFirstCol, m.titleLastCol - m.titleFirstCol + 1),
                  repeat(0xF0, m.titleLastCol - m.titleFirstCol + 1));
        mono.press(kKeyEsc);
        // The expected bar after Esc: 0x70 everywhere, with 0xF0 on the first letter of the menus
        // that were not opened. The hot letter of the menu just closed comes back as 0x70 like its
        // neighbours.
        std::string row(80, '\x70');
        for (int other = 0; other < kMenuCount; ++other)
            if (other != menu) row[static_cast<std::size_t>(menuGeometry(other).titleFirstCol)] = '\xF0';
        EXPECT_EQ(mono.rowAttrs(1), row);
    }
}

TEST_F(PullDownMenu, ArrowsAndMenuLettersSwitchBetweenMenus) {
    static const struct {
        const char* label;
        int from;
        Key key;
        int to;
    } cases[] = {
        {"Right from File", kMenuFile, kKeyRight, kMenuOptions},
        {"Right from Program", kMenuProgram, kKeyRight, kMenuSystem},
        {"Right from System wraps", kMenuSystem, kKeyRight, kMenuFile},
        {"Left from File wraps", kMenuFile, kKeyLeft, kMenuSystem},
        {"Left from Options", kMenuOptions, kKeyLeft, kMenuFile},
        {"Alt-P from File", kMenuFile, kKeyAltP, kMenuProgram},
        {"Alt-F from System", kMenuSystem, kKeyAltF, kMenuFile},
        {"plain f", kMenuSystem, asciiKey('f'), kMenuFile},
        {"plain o", kMenuFile, asciiKey('o'), kMenuOptions},
        {"plain p", kMenuFile, asciiKey('p'), kMenuProgram},
        {"plain s", kMenuFile, asciiKey('s'), kMenuSystem},
        {"capital S", kMenuOptions, asciiKey('S'), kMenuSystem},
        {"Ctrl-O", kMenuFile, makeKey(0x18, 0x0F), kMenuOptions},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TextScreen before = t->screen.text;
        openMenu(*t, c.from);
        t.press(c.key);
        EXPECT_EQ(t->menu.open, c.to);
        EXPECT_EQ(t->menu.index, 0);
        EXPECT_EQ(t->focus.screenId, kNoScreen);
        // The same screen as opening the target menu straight away.
        t.press(kKeyEsc);
        // After a switch, Esc must bring back the screen from before the first menu, with no
        // remains of the first box under the second.
        EXPECT_EQ(t->screen.text.bytes, before.bytes);
        // Opens the target directly to get a reference picture, then repeats the switch from the
        // same closed screen. Equal bytes mean that the first menu left neither box, shadow nor
        // lit title behind.
        openMenu(*t, c.to);
        const TextScreen direct = t->screen.text;
        t.press(kKeyEsc);
        openMenu(*t, c.from);
        t.press(c.key);
        EXPECT_EQ(t->screen.text.bytes, direct.bytes);
        t.press(kKeyEsc);
    }
}

// Covers the open menu's own letter and shortcuts printed beside items, such as F2 in Program and
// Ctrl-F1 in Options: while the menu is open they neither run the item nor move the bar.
TEST_F(PullDownMenu, KeysWithoutAUseInAMenuChangeNothing) {
    static const struct {
        const char* label;
        int menu;
        Key key;
    } cases[] = {
        {"own letter f", kMenuFile, asciiKey('f')},
        {"own Alt-S", kMenuSystem, kKeyAltS},
        {"Tab", kMenuOptions, kKeyTab},
        {"x", kMenuProgram, asciiKey('x')},
        {"F2", kMenuProgram, kKeyF2},
        {"Ctrl-F1", kMenuOptions, kKeyCtrlF1},
        {"Alt-Z", kMenuFile, kKeyAltZ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        openMenu(*t, c.menu);
        const TextScreen before = t->screen.text;
        const FocusSnapshot focus = focusOf(*t);
        // A copy, not a reference, so that it still holds the state from before the key.
        const MenuState menu = t->menu;
        t.press(c.key);
        EXPECT_EQ(t->screen.text.bytes, before.bytes);
        EXPECT_EQ(focusOf(*t), focus);
        EXPECT_EQ(t->menu.open, menu.open);
        EXPECT_EQ(t->menu.index, menu.index);
        t.press(kKeyEsc);
    }
}

TEST_F(PullDownMenu, BarMovesByAttributesOnlyAndTextStays) {
    openMenu(*t, kMenuOptions);
    // Screen rows 2, 5 and 14 are box rows 0, 3 and 12, where the bar does not stop in this test.
    // The 40 columns are the 39 of the box and the shadow column beside it.
    const std::string text = t.rowText(2, 7, 40) + t.rowText(5, 7, 40) + t.rowText(14, 7, 40);
    const std::string textRows[3] = {t.rowText(3, 8, 37), t.rowText(4, 8, 37), t.rowText(16, 8, 37)};
    t.press({kKeyUp});  // 0 -> 13, box row 14, screen row 16
    EXPECT_EQ(t->menu.index, 13);
    EXPECT_EQ(t.rowAttrs(3, 8, 37), repeat(attr(kAttrMenuText), 37));
    EXPECT_EQ(t.rowAttrs(16, 8, 37), repeat(attr(kAttrMenuHighlight), 37));
    EXPECT_EQ(t.rowText(3, 8, 37), textRows[0]);
    EXPECT_EQ(t.rowText(16, 8, 37), textRows[2]);
    t.press({kKeyDown, kKeyDown});  // 13 -> 0 -> 1
    EXPECT_EQ(t->menu.index, 1);
    EXPECT_EQ(t.rowAttrs(16, 8, 37), repeat(attr(kAttrMenuText), 37));
    EXPECT_EQ(t.rowAttrs(4, 8, 37), repeat(attr(kAttrMenuHighlight), 37));
    EXPECT_EQ(t.rowText(2, 7, 40) + t.rowText(5, 7, 40) + t.rowText(14, 7, 40), text);
}

TEST_F(PullDownMenu, SwitchingToAnotherMenuPutsItsBarOnTheFirstItem) {
    openMenu(*t, kMenuFile);
    // Down moves the bar from New Code plug past the two blank rows and the separator to Load
    // Power ON display text, index 4 on screen row 7. Right and Left then leave File and come
    // back, and the bar must be on row 3 again.
    t.press({kKeyDown, kKeyRight, kKeyLeft});
    EXPECT_EQ(t->menu.open, kMenuFile);
    EXPECT_EQ(t->menu.index, 0);
    EXPECT_EQ(t.rowAttrs(3, 2, 26), repeat(attr(kAttrMenuHighlight), 26));
    EXPECT_EQ(t.rowAttrs(7, 2, 26), repeat(attr(kAttrMenuText), 26));
}

TEST_F(PullDownMenu, OptionsItemsMakeTheirScreenCurrent) {
    static const struct {
        const char* label;
        // Number of Down presses, not the item index, because Down skips blank rows and
        // separators: from Map3 at index 2 the third press lands on Read message display mode at
        // index 6.
        int downs;
        ScreenId screen;
        Cell origin;
    } cases[] = {
        {"Map1", 0, ScreenId::map1, {5, 3}},
        {"Map2", 1, ScreenId::map2, {5, 2}},
        {"Map3", 2, ScreenId::map3, {5, 1}},
        {"Read message display mode", 3, ScreenId::displayMode, {3, 1}},
        {"Icon display setup", 4, ScreenId::iconSetup, {3, 11}},
        {"Power ON display title", 5, ScreenId::powerOnTitle, {3, 21}},
        {"Operation setup", 6, ScreenId::operationSetup, {4, 6}},
        {"RF receiver setup", 7, ScreenId::rfReceiver, {4, 16}},
        {"4-Line display setup", 8, ScreenId::fourLine, {4, 26}},
    };
    // The display mode screen puts the focus on the field of the stored mode, so a value other
    // than 0 tells it apart from the screens that start on field 0.
    writeDisplayMode(t->working, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Leaves a field number that no case expects, so a screen change that forgets to set the
        // field shows up as 7.
        t->focus.field = 7;
        openMenu(*t, kMenuOptions);
        for (int i = 0; i < c.downs; ++i) t.press(kKeyDown);
        t.press(kKeyEnter);
        EXPECT_EQ(t->menu.open, kMenuNone);
        EXPECT_EQ(t->focus.screenId, c.screen);
        EXPECT_EQ(t->focus.field, c.screen == ScreenId::displayMode ? 5 : 0);
        EXPECT_EQ(t->focus.origin, c.origin);
        // The handler must belong to the field just chosen, so it is looked up with the new field
        // number; for display mode that is field 5.
        EXPECT_EQ(t->focus.handler, screenInfo(c.screen)->handlerFor(t->focus.field));
        // A screen without a painter draws no frame, so its corner is not checked.
        if (screenInfo(c.screen)->painter) {
            EXPECT_EQ(t->screen.text.attr(c.origin), attr(kAttrFrameActive));
        }
    }
}

TEST_F(PullDownMenu, NewCodePlugCopiesTheDefaultImageAndShowsItsNumbersInTheTitleLine) {
    // The title line of the started app, before any change; New Code plug has to bring exactly
    // this line back.
    const std::string titleLine = t.rowText(0);
    writeSerialNumber(t->working, 1234567);
    for (int i = 0; i < kDealerNumberLength; ++i) t->working[kOffDealerNumber + i] = 'A' + i;
    // XOR with 0xFF changes the byte whatever it held, so the image also differs from the default
    // outside the serial and dealer numbers.
    t->working[0x40] ^= 0xFF;
    // The numbers were written straight into the working image, which does not touch the screen,
    // so the title line is redrawn by hand.
    showSerialNumber(t->screen, t->working, {0, 3}, attr(kAttrTitle));
    showDealerNumberInTitle(t->screen, t->working);
    // Stops the test if the title line did not change; otherwise the later comparison would
    // succeed even if New Code plug redrew nothing.
    ASSERT_NE(t.rowText(0), titleLine);
    openMenu(*t, kMenuFile);
    t.press(kKeyEnter);
    EXPECT_EQ(t->working, defaultImage());
    EXPECT_EQ(t.rowText(0), titleLine);
    EXPECT_EQ(t.rowAttrs(0), repeat(attr(kAttrTitle), 80));
    EXPECT_EQ(t->menu.open, kMenuNone);
}

TEST_F(PullDownMenu, F10EndsTheProgramFromAnOpenMenu) {
    openMenu(*t, kMenuProgram);
    // Down moves the bar to index 1, F10 ends keyLoop, and Esc stays in the queue. The menu is
    // therefore still open when the loop returns.
    t.keys.keys = {kKeyDown, kKeyF10, kKeyEsc};
    keyLoop(*t);
    EXPECT_EQ(t.keys.keys.size(), 1u);  // Esc was never read
    EXPECT_EQ(t->menu.open, kMenuProgram);
    EXPECT_EQ(t->menu.index, 1);
}

TEST_F(PullDownMenu, NewCodePlugOnThePowerOnTitleScreenShowsTheDefaultTitleAtOnce) {
    t.press({kKeyCtrlF8, kKeyDown});  // the first title character
    t.type("HELLO");
    // Built from pointer and length, since the text is a fixed-length field in the image and need
    // not end in a zero byte.
    const std::string defaultTitle(reinterpret_cast<const char*>(&defaultImage().bytes[kOffPowerOnText]),
                                   kPowerOnTextLength);
    const Cell title = screenLayout(ScreenId::powerOnTitle)->corner + Cell{3, 26};
    // Makes sure HELLO really changed the title on the screen, so that finding the default title
    // later means it was redrawn.
    ASSERT_NE(t.rowText(title.row, title.col, kPowerOnTextLength), defaultTitle);
    // Taken after typing: New Code plug must return to this same field, unlike the Options items,
    // which choose a field anew.
    const std::uint8_t field = t->focus.field;
    t.press({kKeyAltF, kKeyEnter});
    EXPECT_EQ(t.rowText(title.row, title.col, kPowerOnTextLength), defaultTitle);
    EXPECT_EQ(t->focus.screenId, ScreenId::powerOnTitle);
    EXPECT_EQ(t->focus.field, field);
    // Opening the menu repainted the window with an inactive frame, so the active frame shows that
    // the window became current again.
    EXPECT_EQ(t->screen.text.attr(screenLayout(ScreenId::powerOnTitle)->corner), attr(kAttrFrameActive));
}

}  // namespace
