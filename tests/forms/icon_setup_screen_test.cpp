/*
 * Opens the Ctrl-F7 window over prepared image bytes and checks how bit fields turn into value
 * texts and how keys step them. Values are written to the working image first, since the window
 * shows what the image holds when it opens. The field number ties the parts together: it is the
 * count of Down presses, the index into the position and width tables, and the focus expected
 * after a key.
 */
#include "forms/icon_setup_screen.h"

#include <gtest/gtest.h>

#include "support/image_diff.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

constexpr Cell kIconSetupCorner{3, 11};  // the window's top-left frame corner
constexpr int kTop = kIconSetupCorner.row, kLeft = kIconSetupCorner.col;

/// The row of a field's value on the screen, and where it starts.
constexpr Cell kValueAt[] = {kIconSetupCorner + Cell{1, 39}, kIconSetupCorner + Cell{2, 39},
                             kIconSetupCorner + Cell{3, 39}, kIconSetupCorner + Cell{5, 34},
                             kIconSetupCorner + Cell{7, 34}};
constexpr int kValueWidth[] = {16, 16, 16, 4, 17};

// Opens the window as well as moving in it, so the image has to be prepared before the call.
// Opening puts the focus on field 0.
void focusField(TestApp& t, int field) {
    t.press(kKeyCtrlF7);
    for (int i = 0; i < field; ++i) t.press(kKeyDown);
}

TEST(IconSetupScreen, PaintsTheTemplateWithTheValuesOfTheImage) {
    TestApp t;
    t.start();
    // The delay code sits in bits 1..2, hence the mask 6 and the shift: 0 is no delay, 1 is 30, 2
    // is 60 and 3 is 180 seconds.
    t->working[0x08] = static_cast<std::uint8_t>((t->working[0x08] & ~6) | 0 << 1);
    t->working[0x35] = static_cast<std::uint8_t>((t->working[0x35] & ~6) | 3 << 1);
    t->working[0x62] = static_cast<std::uint8_t>((t->working[0x62] & ~6) | 1 << 1);
    t->working[0xCD] |= 2;
    // Three bits starting at bit 1 count quarter seconds from 0.25, so code 7 shows (7 + 1) * 0.25
    // = 2 seconds.
    t->working[0xC5] = static_cast<std::uint8_t>((t->working[0xC5] & ~0x0E) | 7 << 1);
    t.press(kKeyCtrlF7);
    static const char* const kText[] = {
        "╔═[C-F7]═════════════════════════╤═════════════════════╗",
        "║Reception Icon trigger timing.  │Map1-    No Delay    ║",
        "║                                │Map2-Delay 180 second║",
        "║                                │Map3-Delay 30 second ║",
        "╟────────────────────────────────┼─────────────────────╢",
        "║Display Public data bank ICON?  │Yes                  ║",
        "╟────────────────────────────────┼─────────────────────╢",
        "║[Reading message]               │Delay 2 second       ║",
        "║Paging Source Tone display      │                     ║",
        "║timing.                         │                     ║",
        "╚════════════════════════════════╧═════════════════════╝",
    };
    const std::string blankRow = "F" + std::string(32, 'T') + "F" + std::string(21, 'T') + "FS";
    const std::string valueRow = "F" + std::string(32, 'T') + "F" + std::string(18, 'V') + "TTTFS";
    // The M falls on the digit of "Map1-", which has an attribute of its own between the template
    // letters.
    const std::string mapRow = "F" + std::string(32, 'T') + "FTTTMT" + std::string(16, 'V') + "FS";
    const std::string line = std::string(56, 'F') + "S";
    const std::string kAttrs[] = {
        std::string(56, 'F'),
        "F" + std::string(32, 'T') + "FTTTMT" + std::string(16, '*') + "FS",  // the focus is on Map1
        mapRow,
        mapRow,
        line,
        valueRow,
        line,
        valueRow,
        blankRow,
        blankRow,
        line,
    };
    expectWindow(*t, kIconSetupCorner, 56, kText, kAttrs);
}

TEST(IconSetupScreen, ValueKeysStepEachFieldAndChangeOnlyItsBits) {
    struct Case {
        const char* label;
        int field;
        int offset;
        std::uint8_t mask;
        std::uint8_t from;  // the field's bits before
        Key key;
        std::uint8_t to;
        const char* shown;
    };
    // The from and to values are already shifted into place, so they compare directly with the
    // masked byte. The icon field has a single bit, so forward and back keys both invert it.
    static const Case kCases[] = {
        {"Map1 no delay forward", 0, 0x08, 0x06, 0 << 1, kKeyIns, 1 << 1, "Delay 30 second "},
        {"Map1 30 s forward", 0, 0x08, 0x06, 1 << 1, asciiKey('+'), 2 << 1, "Delay 60 second "},
        {"Map2 180 s forward wraps", 1, 0x35, 0x06, 3 << 1, kKeySpace, 0, "    No Delay    "},
        {"Map3 no delay back wraps", 2, 0x62, 0x06, 0, kKeyDel, 3 << 1, "Delay 180 second"},
        {"Map3 60 s back", 2, 0x62, 0x06, 2 << 1, asciiKey('-'), 1 << 1, "Delay 30 second "},
        {"icon No inverted by Insert", 3, 0xCD, 0x02, 0, kKeyIns, 0x02, "Yes "},
        {"icon Yes inverted by Delete", 3, 0xCD, 0x02, 0x02, kKeyDel, 0, "No  "},
        {"icon No inverted by minus", 3, 0xCD, 0x02, 0, asciiKey('-'), 0x02, "Yes "},
        {"tone 0.25 s back wraps", 4, 0xC5, 0x0E, 0, kKeyDel, 7 << 1, "Delay 2 second   "},
        {"tone 2 s forward wraps", 4, 0xC5, 0x0E, 7 << 1, kKeyIns, 0, "Delay 0.25 second"},
        {"tone 0.5 s forward", 4, 0xC5, 0x0E, 1 << 1, kKeySpace, 2 << 1, "Delay 0.75 second"},
        {"tone 1.25 s back", 4, 0xC5, 0x0E, 4 << 1, asciiKey('-'), 3 << 1, "Delay 1 second   "},
        {"tone 1.5 s forward", 4, 0xC5, 0x0E, 5 << 1, asciiKey('+'), 6 << 1, "Delay 1.75 second"},
        {"Enter changes nothing", 4, 0xC5, 0x0E, 5 << 1, kKeyEnter, 5 << 1, "Delay 1.5 second "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        for (std::uint8_t others : {0x00, 0xFF}) {
            TestApp t;
            t.start();
            // Surrounds the field with zeros in one run and ones in the other: tone code 5 gives
            // 0x0A, then 0xFB.
            t->working[c.offset] = static_cast<std::uint8_t>((others & ~c.mask) | c.from);
            const CodeplugImage before = t->working;
            focusField(t, c.field);
            t.press(c.key);
            EXPECT_EQ(t->working[c.offset] & c.mask, c.to);
            EXPECT_EQ(changesOutside(before, t->working, {{c.offset, c.mask}}), "");
            const Cell at = kValueAt[c.field];
            EXPECT_EQ(utf8Row(*t, at.row, at.col, kValueWidth[c.field]), c.shown);
            EXPECT_EQ(t->focus.field, c.field);
        }
    }
}

TEST(IconSetupScreen, AStepRedrawsTheCharactersAndKeepsTheFocus) {
    TestApp t;
    t.start();
    focusField(t, 4);
    t.press(kKeyIns);
    // Reading starts at the divider, one cell before the value. The value area is 18 cells wide
    // but the focus covers 17, so the last cell keeps the value attribute.
    EXPECT_EQ(attrLetters(*t, kValueAt[4].row, kValueAt[4].col - 1, 19), "F" + std::string(17, '*') + "V");
}

}  // namespace
