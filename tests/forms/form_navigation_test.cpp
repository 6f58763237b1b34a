// Up and Down over the fields of the editing screens with a plain list of fields; Left and
// Right are no moves there.
#include <gtest/gtest.h>

#include <string>

#include "screen/focus_tables.h"
#include "shell/screen_table.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

struct ListScreen {
    const char* name;
    ScreenId id;
    Key hotKey;
    int fields;
};
// The last number is the field count at which the tests expect the wrap, so it has to change
// together with the screen's list of fields.
constexpr ListScreen kListScreens[] = {
    {"Dealer and serial number", ScreenId::dealerSerial, kKeyAltZ, 2},
    {"Icon display setup", ScreenId::iconSetup, kKeyCtrlF7, 5},
    {"Operation setup", ScreenId::operationSetup, kKeyAltF1, 7},
    {"RF receiver setup", ScreenId::rfReceiver, kKeyAltF2, 8},
    {"4-Line display setup", ScreenId::fourLine, kKeyAltF3, 5},
};

/// The attribute letters of every field of the current screen, one group per field.
std::string fieldAttrs(TestApp& t) {
    std::string s;
    for (const FieldPlace& f : focusTable(t->focus.screenId))
        s += attrLetters(*t, t->focus.origin.row + f.row, t->focus.origin.col + f.col, f.cells) + "|";
    return s;
}
std::string expectedFieldAttrs(ScreenId screen, int focused) {
    std::string s;
    int k = 0;
    for (const FieldPlace& f : focusTable(screen))
        s += std::string(static_cast<std::size_t>(f.cells), k++ == focused ? '*' : 'V') + "|";
    return s;
}

TEST(FormNavigation, UpAndDownWrapAtBothEndsOfEveryListScreen) {
    for (const ListScreen& s : kListScreens) {
        for (int from = 0; from < s.fields; ++from) {
            for (Key key : {kKeyDown, kKeyUp}) {
                SCOPED_TRACE(std::string(s.name) + " field " + std::to_string(from) +
                             (key == kKeyUp ? " Up" : " Down"));
                TestApp t;
                t.start();
                t.press(s.hotKey);
                for (int i = 0; i < from; ++i) t.press(kKeyDown);
                // The starting field is itself reached with Down, so it is confirmed before the
                // tested key is pressed.
                ASSERT_EQ(t->focus.field, from);
                const CodeplugImage before = t->working;
                t.press(key);
                // Adding s.fields first keeps the remainder from going negative: with 7 fields, Up
                // from 0 gives 6 % 7 = 6, and Down from 6 gives 7 % 7 = 0.
                const int to = key == kKeyDown ? (from + 1) % s.fields : (from + s.fields - 1) % s.fields;
                EXPECT_EQ(t->focus.field, to);
                // A move must also install the new field's handler, or the next key would be
                // handled as if the old field still had the focus.
                EXPECT_EQ(t->focus.handler, screenInfo(s.id)->handlerFor(to));
                EXPECT_EQ(fieldAttrs(t), expectedFieldAttrs(s.id, to));
                EXPECT_EQ(t->working, before);
            }
        }
    }
}

TEST(FormNavigation, LeftRightAndUnusedKeysChangeNothingOnTheListScreens) {
    static const Key kKeys[] = {kKeyLeft, kKeyRight, kKeyEnter, kKeyEsc, kKeyTab, kKeyHome, kKeyCtrlF4};
    for (const ListScreen& s : kListScreens) {
        for (int field = 0; field < s.fields; ++field) {
            for (Key key : kKeys) {
                SCOPED_TRACE(std::string(s.name) + " field " + std::to_string(field) + " key " +
                             std::to_string(key));
                TestApp t;
                t.start();
                t.press(s.hotKey);
                for (int i = 0; i < field; ++i) t.press(kKeyDown);
                // Image and screen are saved after the Down presses, so a difference can come only
                // from the key under test.
                const CodeplugImage before = t->working;
                const auto screen = t->screen.text.bytes;
                t.press(key);
                EXPECT_EQ(t->focus.field, field);
                EXPECT_EQ(t->working, before);
                EXPECT_EQ(t->screen.text.bytes, screen);
            }
        }
    }
}

}  // namespace
