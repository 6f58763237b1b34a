// The windows of the editing screens on the desktop: how start-up stacks them, and how each
// hot key brings its window to the front.
#include <gtest/gtest.h>

#include <string>

#include "screen/focus_tables.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

TEST(ScreenStack, StartUpLeavesTheEdgesAndTagsOfTheOtherWindowsAboveTheMaps) {
    TestApp t;
    t.start();
    // Read message display mode lowest, then Icon display setup, Operation setup, Power ON
    // display title, RF receiver setup and 4-Line display setup, each over the ones before.
    EXPECT_EQ(utf8Row(*t, 3, 0, 80),
              " ╔═[C-F6]══╔═[C-F7]══╔═[C-F8]════════════════╤════════════════╗═══╗╤══╤══╤══╗   ");
    EXPECT_EQ(utf8Row(*t, 4, 0, 80),
              " ║Read╔═[A-F1]══╔═[A-F2]══╔═[A-F3]═══════════════╗User set\"   ║═════╗4│15│16║   ");
    EXPECT_EQ(attrLetters(*t, 3, 0, 80), "D" + std::string(76, 'I') + "DDD");
    EXPECT_EQ(attrLetters(*t, 4, 0, 80),
              "DITTTT" + std::string(44, 'I') + std::string(12, 'V') + "ISIIIIIVIVVIVVISDD");
    // The dealer and serial number window is not painted until it is first opened.
    const std::string screen = t.screenText();
    EXPECT_EQ(screen.find("[DS]"), std::string::npos);
    EXPECT_EQ(screen.find("Dealer Number"), std::string::npos);
}

TEST(ScreenStack, EachHotKeyBringsItsWindowToTheFrontWithTheActiveFrame) {
    struct Case {
        const char* name;
        Key key;
        ScreenId id;
        Cell corner;
        int rows, cols;
        const char* tag;
        const char* firstRow;  // the first template row, as painted from the default image
    };
    static const Case kCases[] = {
        {"Read message display mode",
         kKeyCtrlF6,
         ScreenId::displayMode,
         {3, 1},
         9,
         74,
         "[C-F6]",
         "Read Message Display Mode.│ 1│ 2│ 3│ 4│ 5│ 6│ 7│ 8│ 9│10│11│12│13│14│15│16"},
        {"Dealer and serial number",
         kKeyAltZ,
         ScreenId::dealerSerial,
         {12, 12},
         3,
         24,
         "[DS]",
         "Dealer Number│0000000   "},
        {"Icon display setup",
         kKeyCtrlF7,
         ScreenId::iconSetup,
         {3, 11},
         9,
         54,
         "[C-F7]",
         "Reception Icon trigger timing.  │Map1-    No Delay    "},
        {"Operation setup",
         kKeyAltF1,
         ScreenId::operationSetup,
         {4, 6},
         16,
         61,
         "[A-F1]",
         "Select standard operation mode ?                      │Yes   "},
        {"Power ON display title",
         kKeyCtrlF8,
         ScreenId::powerOnTitle,
         {3, 21},
         3,
         40,
         "[C-F8]",
         "Power ON display type  │  \" User set\"   "},
        {"RF receiver setup",
         kKeyAltF2,
         ScreenId::rfReceiver,
         {4, 16},
         13,
         27,
         "[A-F2]",
         "  Baud Rate    │1200 bps   "},
        {"4-Line display setup",
         kKeyAltF3,
         ScreenId::fourLine,
         {4, 26},
         8,
         22,
         "[A-F3]",
         "4 line display message"},
    };
    // From Map1 and from a window that lies over them all.
    for (Key from : {Key{0}, kKeyCtrlF6}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (from ? " after Ctrl-F6" : ""));
            TestApp t;
            t.start();
            if (from) t.press(from);
            t.press(c.key);
            const int top = c.corner.row, left = c.corner.col;
            const int bottom = top + c.rows + 1, right = left + c.cols + 1;
            EXPECT_EQ(utf8Row(*t, top, left, 1), "╔");
            EXPECT_EQ(utf8Row(*t, top, left + 2, static_cast<int>(std::string(c.tag).size())), c.tag);
            EXPECT_EQ(utf8Row(*t, top, right, 1), "╗");
            EXPECT_EQ(utf8Row(*t, bottom, left, 1), "╚");
            EXPECT_EQ(utf8Row(*t, bottom, right, 1), "╝");
            EXPECT_EQ(utf8Row(*t, top + 1, left + 1, c.cols), c.firstRow);
            // The frame is active all round, and no other window shows an active frame.
            std::string wrong;
            for (int r = 2; r < 24; ++r) {
                const std::string a = attrLetters(*t, r, 0, 80);
                for (int col = 0; col < 80; ++col) {
                    const bool inside = r >= top && r <= bottom && col >= left && col <= right;
                    const bool border = inside && (r == top || r == bottom || col == left || col == right);
                    if ((border && a[static_cast<std::size_t>(col)] != 'F') ||
                        (!inside && a[static_cast<std::size_t>(col)] == 'F'))
                        wrong += " " + std::to_string(r) + "," + std::to_string(col);
                }
            }
            EXPECT_EQ(wrong, "");
            EXPECT_EQ(t->focus.screenId, c.id);
            const int field = c.id == ScreenId::displayMode ? t->focus.field : 0;
            EXPECT_EQ(t->focus.field, field);
            const FieldPlace& p = focusTable(c.id)[static_cast<std::size_t>(field)];
            EXPECT_EQ(attrLetters(*t, top + p.row, left + p.col, p.cells),
                      std::string(static_cast<std::size_t>(p.cells), '*'));
        }
    }
}

TEST(ScreenStack, TheDealerWindowOnceOpenedIsPaintedInactiveWhenLeft) {
    TestApp t;
    t.start();
    t.press({kKeyAltZ, kKeyCtrlF6});
    // The display mode window and its shadow cover rows 3..14; the rest of the dealer window
    // shows below them.
    EXPECT_EQ(utf8Row(*t, 15, 12, 26), "║Serial Number│0000000   ║");
    EXPECT_EQ(attrLetters(*t, 15, 12, 27), "I" + std::string(14, 'T') + "VVVVVVVTTTIS");
    EXPECT_EQ(attrLetters(*t, 16, 12, 27), std::string(26, 'I') + "S");
    t.press(kKeyCtrlF1);  // Map1 lies over all of it
    EXPECT_EQ(t.screenText().find("Serial Number"), std::string::npos);
}

}  // namespace
