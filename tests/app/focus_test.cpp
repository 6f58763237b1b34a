/*
 * Checks which cells the focus and help panel functions change, by comparing the bytes of the text
 * screen, where a character is followed by its attribute. Most comparisons take the whole buffer,
 * so a stray change elsewhere fails too. The two painting tests set the focus directly through
 * focusOn, on a fresh TestApp for each case; the tests of the menu and the help panel call start()
 * first and expect the screen to stay as it was.
 */
#include "app/focus.h"

#include <gtest/gtest.h>

#include "codeplug/codeplug_image.h"
#include "screen/focus_tables.h"
#include "screen/screen_layout.h"
#include "support/test_app.h"

namespace {

using enum ScreenId;

// Places on the screen, from the window corners and the field offsets.
struct Place {
    const char* label;
    ScreenId screen;
    int field;
    // Absolute row and column, so the expected bytes do not depend on the window corners or field
    // tables being tested.
    Cell first;
    int cells;
};
const Place kPlaces[] = {
    {"Map1 enable flag A1", map1, 0, {8, 11}, 3},
    {"Map1 address A6", map1, 11, {8, 69}, 7},
    {"Map2 alerting type A1 mode A", map2, 12, {10, 10}, 10},
    {"Map3 message type A6 mode D", map3, 83, {21, 64}, 10},
    {"display mode 1", displayMode, 0, {4, 29}, 2},
    {"display mode 16", displayMode, 15, {4, 74}, 2},
    {"Serial Number", dealerSerial, 1, {15, 27}, 7},
    {"reception icon Map3", iconSetup, 2, {6, 50}, 16},
    {"paging source tone", iconSetup, 4, {10, 45}, 17},
    {"PLL delay", operationSetup, 6, {19, 62}, 2},
    {"display type", powerOnTitle, 0, {4, 46}, 16},
    {"title character 14", powerOnTitle, 14, {6, 60}, 1},
    {"baud rate", rfReceiver, 0, {5, 33}, 8},
    {"PLL Enable width", rfReceiver, 7, {17, 33}, 11},
    {"No. digits", fourLine, 0, {7, 33}, 7},
    {"LF", fourLine, 4, {12, 33}, 8},
};

// The origin has to change with the screen: a field's cell is the origin plus its offset in the
// table, and an old origin would point into another window. The screen must have a layout, as the
// pointer is used unchecked.
void focusOn(App& app, ScreenId screen, int field) {
    app.focus.screenId = screen;
    app.focus.field = static_cast<std::uint8_t>(field);
    app.focus.origin = screenLayout(app.focus.screenId)->corner;
}

TEST(Focus, ShowFocusRepaintsTheAttributesOfTheFieldsCellsOnly) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.label);
        TestApp t;
        t->screen.attributes.useColour();
        // Even bytes get letters, a to z over and over, and odd bytes get 0x11, which differs from
        // the focus attribute 0xB0, so a changed character or attribute stands out.
        for (std::size_t i = 0; i < t->screen.text.bytes.size(); ++i)
            t->screen.text.bytes[i] = static_cast<std::uint8_t>(i % 2 ? 0x11 : 'a' + i / 2 % 26);
        const auto before = t->screen.text.bytes;
        focusOn(*t, p.screen, p.field);
        showFocus(*t);
        auto expected = before;
        for (int i = 0; i < p.cells; ++i) expected[TextScreen::offset(p.first + Cell{0, i}) + 1] = 0xB0;
        EXPECT_EQ(t->screen.text.bytes, expected);
        clearFocus(*t);
        // Taken from the field's first cell after clearing, so this part checks that the whole
        // field gets one attribute and its surroundings none; the values are checked in the next
        // test.
        const auto normal = static_cast<std::uint8_t>(t.rowAttrs(p.first.row, p.first.col, 1)[0]);
        for (int i = 0; i < p.cells; ++i) expected[TextScreen::offset(p.first + Cell{0, i}) + 1] = normal;
        EXPECT_EQ(t->screen.text.bytes, expected);
    }
}

TEST(Focus, ClearFocusPaintsTheNormalAttributeOfTheField) {
    static const struct {
        const char* label;
        ScreenId screen;
        // Written to the working image before clearing. With mode 5 current, field 5 must come
        // back as 0x39 but field 4 as 0x3F.
        int field, displayMode;
        std::uint8_t attribute;
    } kCases[] = {
        {"enable flag", map1, 4, 0, 0x39},
        {"address", map2, 5, 0, 0x3F},
        {"alerting type", map3, 12, 0, 0x3F},
        {"data feature", map1, 41, 0, 0x3F},
        {"message type mode A", map1, 29, 0, 0x3A},
        {"message type mode D", map3, 78, 0, 0x3A},
        {"the current display mode", displayMode, 5, 5, 0x39},
        {"another display mode", displayMode, 4, 5, 0x3F},
        {"dealer number", dealerSerial, 0, 0, 0x3F},
        {"4-line display", fourLine, 4, 0, 0x3F},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        TestApp t;
        t->screen.attributes.useColour();
        writeDisplayMode(t->working, c.displayMode);
        focusOn(*t, c.screen, c.field);
        clearFocus(*t);
        // Place and width come from the table here, since only the attribute is in question.
        const FieldPlace& f = focusTable(c.screen)[static_cast<std::size_t>(c.field)];
        const Cell first = t->focus.origin + Cell{f.row, f.col};
        EXPECT_EQ(t.rowAttrs(first.row, first.col, f.cells), attrRuns({{f.cells, c.attribute}}));
    }
}

TEST(Focus, NothingHappensWhileAMenuIsOpen) {
    TestApp t;
    t.start();
    t->focus.field = 24;
    const auto screen = t->screen.text.bytes;
    // The field index stays at 24, so kNoScreen alone has to stop the four calls below.
    t->focus.screenId = kNoScreen;
    showFocus(*t);
    clearFocus(*t);
    showHelpPanel(*t);
    hideHelpPanel(*t);
    EXPECT_EQ(t->screen.text.bytes, screen);
    EXPECT_FALSE(t->areas.help.holding);
}

TEST(Focus, HelpPanelOperationsDoNothingOnTheOtherScreens) {
    TestApp t;
    t.start();
    const auto screen = t->screen.text.bytes;
    for (ScreenId id :
         {displayMode, dealerSerial, iconSetup, operationSetup, powerOnTitle, rfReceiver, fourLine}) {
        // Only the focus moves; the seven screens are not painted, so a difference in the buffer
        // could come only from the two help panel calls.
        focusOn(*t, id, 0);
        showHelpPanel(*t);
        hideHelpPanel(*t);
    }
    EXPECT_EQ(t->screen.text.bytes, screen);
    EXPECT_FALSE(t->areas.help.holding);
}

// The '#' is drawn after the first hide. A second hide that put the covered cells back again would
// wipe it out, so its survival shows that the restore happens once.
TEST(Focus, HidingTwiceDoesNotPaintStaleCells) {
    TestApp t;
    t.start();
    t->focus.field = 30;
    showHelpPanel(*t);
    hideHelpPanel(*t);
    t->screen.text.putChar({5, 20}, '#');  // drawn after the panel went
    hideHelpPanel(*t);
    EXPECT_EQ(t->screen.text.ch({5, 20}), '#');
}

}  // namespace
