#include "app/focus.h"

#include <gtest/gtest.h>

#include "codeplug/codeplug_image.h"
#include "screen/focus_tables.h"
#include "screen/screen_layout.h"
#include "support/test_app.h"

namespace {

// Places on the screen, from the window corners and the field offsets.
struct Place {
    const char* label;
    int screenId, field;
    Cell first;
    int cells;
};
const Place kPlaces[] = {
    {"Map1 enable flag A1", 0, 0, {8, 11}, 3},
    {"Map1 address A6", 0, 11, {8, 69}, 7},
    {"Map2 alerting type A1 mode A", 1, 12, {10, 10}, 10},
    {"Map3 message type A6 mode D", 2, 83, {21, 64}, 10},
    {"display mode 1", 3, 0, {4, 29}, 2},
    {"display mode 16", 3, 15, {4, 74}, 2},
    {"Serial Number", 4, 1, {15, 27}, 7},
    {"reception icon Map3", 5, 2, {6, 50}, 16},
    {"paging source tone", 5, 4, {10, 45}, 17},
    {"PLL delay", 6, 6, {19, 62}, 2},
    {"display type", 7, 0, {4, 46}, 16},
    {"title character 14", 7, 14, {6, 60}, 1},
    {"baud rate", 8, 0, {5, 33}, 8},
    {"PLL Enable width", 8, 7, {17, 33}, 11},
    {"No. digits", 9, 0, {7, 33}, 7},
    {"LF", 9, 4, {12, 33}, 8},
};

void focusOn(App& app, int screenId, int field) {
    app.focus.screenId = static_cast<std::uint8_t>(screenId);
    app.focus.field = static_cast<std::uint8_t>(field);
    app.focus.origin = screenLayout(app.focus.screenId)->corner;
}

TEST(Focus, ShowFocusRepaintsTheAttributesOfTheFieldsCellsOnly) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.label);
        TestApp t;
        t->screen.attributes.useColour();
        for (std::size_t i = 0; i < t->screen.text.bytes.size(); ++i)
            t->screen.text.bytes[i] = static_cast<std::uint8_t>(i % 2 ? 0x11 : 'a' + i / 2 % 26);
        const auto before = t->screen.text.bytes;
        focusOn(*t, p.screenId, p.field);
        showFocus(*t);
        auto expected = before;
        for (int i = 0; i < p.cells; ++i) expected[TextScreen::offset(p.first + Cell{0, i}) + 1] = 0xB0;
        EXPECT_EQ(t->screen.text.bytes, expected);
        clearFocus(*t);
        const std::uint8_t normal = t.rowAttrs(p.first.row, p.first.col, 1)[0];
        for (int i = 0; i < p.cells; ++i) expected[TextScreen::offset(p.first + Cell{0, i}) + 1] = normal;
        EXPECT_EQ(t->screen.text.bytes, expected);
    }
}

TEST(Focus, ClearFocusPaintsTheNormalAttributeOfTheField) {
    static const struct {
        const char* label;
        int screenId, field, displayMode;
        std::uint8_t attribute;
    } kCases[] = {
        {"enable flag", 0, 4, 0, 0x39},
        {"address", 1, 5, 0, 0x3F},
        {"alerting type", 2, 12, 0, 0x3F},
        {"data feature", 0, 41, 0, 0x3F},
        {"message type mode A", 0, 29, 0, 0x3A},
        {"message type mode D", 2, 78, 0, 0x3A},
        {"the current display mode", 3, 5, 5, 0x39},
        {"another display mode", 3, 4, 5, 0x3F},
        {"dealer number", 4, 0, 0, 0x3F},
        {"4-line display", 9, 4, 0, 0x3F},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        TestApp t;
        t->screen.attributes.useColour();
        writeDisplayMode(t->working, c.displayMode);
        focusOn(*t, c.screenId, c.field);
        clearFocus(*t);
        const FieldPlace& f = focusTable(c.screenId)[static_cast<std::size_t>(c.field)];
        const Cell first = t->focus.origin + Cell{f.row, f.col};
        EXPECT_EQ(t.rowAttrs(first.row, first.col, f.cells), attrRuns({{f.cells, c.attribute}}));
    }
}

TEST(Focus, NothingHappensWhileAMenuIsOpen) {
    TestApp t;
    t.start();
    t->focus.field = 24;
    const auto screen = t->screen.text.bytes;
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
    for (int id = 3; id <= 9; ++id) {
        focusOn(*t, id, 0);
        showHelpPanel(*t);
        hideHelpPanel(*t);
    }
    EXPECT_EQ(t->screen.text.bytes, screen);
    EXPECT_FALSE(t->areas.help.holding);
}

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
