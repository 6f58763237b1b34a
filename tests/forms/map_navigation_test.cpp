#include "forms/map_navigation.h"
#include "app/focus.h"

#include <gtest/gtest.h>

#include "codeplug/codeplug_image.h"
#include "forms/map_screen.h"
#include "support/test_app.h"

namespace {

TEST(MapNavigation, ArrowsMoveOverTheGridAndWrapWithinARow) {
    static const struct {
        const char* label;
        int from;
        Key key;
        int to;
    } kMoves[] = {
        {"Right from the last field of row 0", 11, kKeyRight, 0},
        {"Right within row 0", 4, kKeyRight, 5},
        {"Right from the last field of a mode row", 83, kKeyRight, 78},
        {"Right within a mode row", 12, kKeyRight, 13},
        {"Left from the first field of a mode row", 12, kKeyLeft, 17},
        {"Left from the first field of row 0", 0, kKeyLeft, 11},
        {"Left within a mode row", 31, kKeyLeft, 30},
        {"Down from the last row to the enable flag", 83, kKeyDown, 10},
        {"Down from the first field of the last row", 78, kKeyDown, 0},
        {"Down from an address", 1, kKeyDown, 12},
        {"Down from the last address", 11, kKeyDown, 17},
        {"Down within the mode rows", 77, kKeyDown, 83},
        {"Up from an address", 1, kKeyUp, 78},
        {"Up from the enable flag of A6", 10, kKeyUp, 83},
        {"Up from the first mode row", 17, kKeyUp, 10},
        {"Up within the mode rows", 18, kKeyUp, 12},
    };
    for (const auto& m : kMoves) {
        SCOPED_TRACE(m.label);
        EXPECT_EQ(mapNavigationTarget(m.from, scanOf(m.key)), m.to);
        TestApp t;
        t.start();
        moveFocus(*t, static_cast<std::uint8_t>(m.from));
        t.press(m.key);
        EXPECT_EQ(t->focus.field, m.to);
        // Same screen as a full move between the two fields: old focus cleared, panel right.
        TestApp direct;
        direct.start();
        moveFocus(*direct, static_cast<std::uint8_t>(m.from));
        moveFocus(*direct, static_cast<std::uint8_t>(m.to));
        EXPECT_EQ(screenDifference(t, direct), "");
        EXPECT_EQ(t->focus.handler, direct->focus.handler);
    }
}

TEST(MapNavigation, OtherKeysAreNoMoves) {
    for (Key k : {kKeyHome, kKeyEnd, kKeyPgUp, kKeyIns, kKeyEnter})
        EXPECT_EQ(mapNavigationTarget(40, scanOf(k)), std::nullopt) << k;
}

// The help panel, on the screen: rows 2..10 of a 80-column screen around Map1.
TEST(HelpPanel, MovingAlongAModeRowKeepsThePanelWithoutRedrawingIt) {
    TestApp t;
    t.start();
    moveFocus(*t, 24);
    // Mark a panel cell: a redraw of the panel would bring the character back.
    t->screen.text.putChar({4, 20}, '#');
    t.press({kKeyRight, kKeyRight, kKeyLeft});
    EXPECT_EQ(t->focus.field, 25);
    EXPECT_EQ(t->screen.text.ch({4, 20}), '#');
    EXPECT_TRUE(t->areas.help.holding);
}

TEST(HelpPanel, EachModeRowShowsItsKindAndLeavingRestoresTheScreenUnderIt) {
    TestApp t, fresh;
    t.start();
    fresh.start();
    // Down through alerting type (6 x 52), data feature (6 x 51), message type (8 x 57),
    // then back up to the Main row: every panel is removed before the next one is drawn.
    t.press({kKeyDown, kKeyDown});
    // The alerting-type panel was one column wider: that column is the screen under it again.
    EXPECT_EQ(t.rowLine(3, 12, 51), " Select one of the following data features for the ");
    EXPECT_EQ(t.rowLine(8, 12, 51), "   4. Mute ..... Mute                              ");
    EXPECT_EQ(t.rowLine(3, 63, 2), fresh.rowLine(3, 63, 2));
    EXPECT_EQ(t.rowAttrs(3, 63, 2), fresh.rowAttrs(3, 63, 2));
    t.press(kKeyDown);
    EXPECT_EQ(t.rowLine(2, 12, 58), "   Messages type   Line-C No│  Messages type   Line-C No  ");
    EXPECT_EQ(t.rowLine(9, 12, 57), " 6.Service command          │                            ");
    t.press({kKeyUp, kKeyUp, kKeyUp});
    EXPECT_EQ(t->focus.field, 0);
    EXPECT_FALSE(t->areas.help.holding);
    // The cleared fields 12 and 18 show the value attribute on all ten cells; the painter
    // wrote eight, so rows 10 and 11 differ from a fresh start in attributes only.
    EXPECT_EQ(t.screenText(), fresh.screenText());
    for (int r = 0; r < 25; ++r)
        if (r != 10 && r != 11) {
            EXPECT_EQ(t.rowAttrs(r), fresh.rowAttrs(r)) << r;
        }
}

TEST(HelpPanel, IsDrawnInItsColoursWithAShadow) {
    TestApp t, fresh;
    t.start();
    fresh.start();
    moveFocus(*t, 12);  // alerting type: rows 3..8, columns 12..63, shadow column 64 and row 9
    EXPECT_EQ(t.rowLine(3, 12, 52), " Select one of the following alerting types for the ");
    EXPECT_EQ(t.rowLine(4, 12, 52), " incoming messages at this addresss :               ");
    EXPECT_EQ(t.rowLine(6, 12, 52), "   1. Personal . individual call                    ");
    EXPECT_EQ(t.rowLine(7, 12, 52), "   2. Public ... group call                         ");
    // The top row has no shadow cell: columns 11 and 64 keep what lies under them.
    EXPECT_EQ(t.rowAttrs(3, 12, 52), attrRuns({{52, 0x6E}}));
    EXPECT_EQ(t.rowAttrs(3, 11, 1), fresh.rowAttrs(3, 11, 1));
    EXPECT_EQ(t.rowAttrs(3, 64, 1), fresh.rowAttrs(3, 64, 1));
    // Row 5 is Map1's top frame.
    EXPECT_EQ(t.rowAttrs(5, 11, 54), attrRuns({{1, 0x3E}, {52, 0x6E}, {1, 0x07}}));
    std::string halfBlocks;
    for (int i = 0; i < 52; ++i) halfBlocks += "▀";
    EXPECT_EQ(t.rowLine(9, 13, 52), halfBlocks);
    // Row 9 is Map1's line under the Main row: cyan background, black half blocks.
    EXPECT_EQ(t.rowAttrs(9, 13, 52), attrRuns({{52, 0x30}}));
}

TEST(HelpPanel, MessageTypePanelShowsTheTagLengthsOfTheDisplayMode) {
    // x, y, z: the lengths of the message type groups 0..7, 8..B and C..F of each mode.
    static const char kDigits[16][4] = {"224", "222", "334", "333", "110", "112", "110", "113",
                                        "244", "242", "344", "343", "100", "102", "100", "103"};
    for (int m = 0; m < 16; ++m) {
        SCOPED_TRACE(m);
        TestApp t;
        t.start();
        writeDisplayMode(t->working, m);
        moveFocus(*t, 60);
        const char x = kDigits[m][0], y = kDigits[m][1], z = kDigits[m][2];
        EXPECT_EQ(t.rowLine(4, 12, 57),
                  std::string(" 0.Numeric         15      ") + x + "│8.Numeric         14      " + y + " ");
        EXPECT_EQ(t.rowLine(5, 12, 57),
                  std::string(" 1.Alphanumeric    15      ") + x + "│9.Alphanumeric    14      " + y + " ");
        EXPECT_EQ(t.rowLine(7, 12, 57),
                  std::string(" 4.Numeric (4-Line)         │C.Numeric         14      ") + z + " ");
        EXPECT_EQ(t.rowLine(8, 12, 57),
                  std::string(" 5.Alphanumeric (4-Line)    │D.Alphanumeric    14      ") + z + " ");
    }
}

TEST(HelpPanel, NoPanelOnTheMainRow) {
    TestApp t, fresh;
    t.start();
    fresh.start();
    for (int i = 0; i < 11; ++i) t.press(kKeyRight);
    EXPECT_EQ(t->focus.field, 11);
    EXPECT_FALSE(t->areas.help.holding);
    for (int r = 2; r <= 10; ++r) EXPECT_EQ(t.rowText(r), fresh.rowText(r)) << r;
}

}  // namespace
