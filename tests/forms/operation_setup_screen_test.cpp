/*
 * Checks the window that Alt-F1 opens by pressing keys and comparing the bytes of the working
 * image with the text and attributes on the screen. A test starts its own TestApp and writes the
 * image before opening the window, so that the first paint shows those bytes. Five fields are
 * single-bit questions; the other two are delays kept in the high nibbles of 0xC4 and 0xC5 and
 * tied to each other. The table-driven tests also copy the image before the key press, to show
 * that no bit outside the field changed.
 */
#include "forms/operation_setup_screen.h"

#include <gtest/gtest.h>

#include "support/image_diff.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

constexpr Cell kOperationSetupCorner{4, 6};  // the window's top-left frame corner
constexpr int kTop = kOperationSetupCorner.row, kLeft = kOperationSetupCorner.col;
constexpr int kValueCol = kLeft + 56;
// Indexed by field number: 0 to 4 are the questions, 5 is the standby delay and 6 the back light
// delay. Row 0 is the top frame, and a field with a two-line label has its value on the first of
// them.
constexpr int kValueRow[] = {1, 3, 5, 7, 9, 12, 15};  // window rows of the seven fields

void focusField(TestApp& t, int field) {
    // The window opens with the focus on field 0, so the number of Down presses equals the field
    // number.
    t.press(kKeyAltF1);
    for (int i = 0; i < field; ++i) t.press(kKeyDown);
}

std::string value(TestApp& t, int field, int width) {
    return utf8Row(*t, kTop + kValueRow[field], kValueCol, width);
}

void setDelays(App& app, int standby, int backLight) {
    // A delay code of 0 to 15 fills the high nibble and stands for 2 * (code + 1) seconds: 0 shows
    // 02 and 15 shows 32. The low nibble is kept, so a test can fill it first and check it after
    // the key.
    app.working[0xC4] = static_cast<std::uint8_t>((app.working[0xC4] & 0x0F) | standby << 4);
    app.working[0xC5] = static_cast<std::uint8_t>((app.working[0xC5] & 0x0F) | backLight << 4);
}

TEST(OperationSetupScreen, PaintsTheQuestionsAndDelaysOfTheImage) {
    TestApp t;
    t.start();
    t->working[0xCD] = static_cast<std::uint8_t>((t->working[0xCD] & ~0x41) | 0x40);  // No, Yes
    // These two bits are stored inverted: 0x01 set shows No for the key tone, and 0x02 clear shows
    // Yes for the return to standby.
    t->working[0xD8] = static_cast<std::uint8_t>((t->working[0xD8] & ~0x03) | 0x01);  // No, Yes
    t->working[0xDC] |= 0x01;                                                         // Yes
    setDelays(*t, 15, 0);
    t.press(kKeyAltF1);
    static const char* const kText[] = {
        "╔═[A-F1]═══════════════════════════════════════════════╤══════╗",
        "║Select standard operation mode ?                      │No    ║",
        "╟──────────────────────────────────────────────────────┼──────╢",
        "║Select stock pager operation mode ?                   │Yes   ║",
        "╟──────────────────────────────────────────────────────┼──────╢",
        "║Key-tone ON ?                                         │No    ║",
        "╟──────────────────────────────────────────────────────┼──────╢",
        "║Return to standby screen after the last key operation?│Yes   ║",
        "╟──────────────────────────────────────────────────────┼──────╢",
        "║[Reading message]                                     │Yes   ║",
        "║LCM display OFF after the last key operation ?        │      ║",
        "╟──────────────────────────────────────────────────────┼──────╢",
        "║Standby screen & LCM display delay timing after the   │32    ║",
        "║last key operation.                                   │second║",
        "╟──────────────────────────────────────────────────────┼──────╢",
        "║Back light ON delay timing after the last key         │02    ║",
        "║operation.                                            │second║",
        "╚══════════════════════════════════════════════════════╧══════╝",
    };
    // One letter per cell: frame, 54 label cells, divider, six value cells, frame, and an S in the
    // column right of the 63-cell window. The top row has no S.
    const std::string value = "F" + std::string(54, 'T') + "FVVVVVVFS";
    const std::string plain = "F" + std::string(54, 'T') + "FTTTTTTFS";
    const std::string line = std::string(63, 'F') + "S";
    const std::string kAttrs[] = {
        std::string(63, 'F'),
        "F" + std::string(54, 'T') + "F***VVVFS",  // the focus is on field 0
        line,
        value,
        line,
        value,
        line,
        value,
        line,
        value,
        plain,
        line,
        value,
        value,
        line,
        value,
        value,
        line,
    };
    expectWindow(*t, kOperationSetupCorner, 63, kText, kAttrs);
}

TEST(OperationSetupScreen, EveryValueKeyInvertsAQuestion) {
    struct Case {
        const char* label;
        int field;
        int offset;
        std::uint8_t bit;
        bool setMeansYes;
    };
    static const Case kCases[] = {
        {"standard operation mode", 0, 0xCD, 0x01, true},
        {"stock pager operation mode", 1, 0xCD, 0x40, true},
        {"key tone", 2, 0xD8, 0x01, false},
        {"return to standby", 3, 0xD8, 0x02, false},
        {"display off", 4, 0xDC, 0x01, true},
    };
    for (const Case& c : kCases) {
        for (Key key : valueKeys()) {
            SCOPED_TRACE(std::string(c.label) + " key " + std::to_string(key));
            // A fresh application for each key, so that one toggle cannot undo the one before it.
            TestApp t;
            t.start();
            const CodeplugImage before = t->working;
            focusField(t, c.field);
            t.press(key);
            const bool set = (t->working[c.offset] & c.bit) != 0;
            EXPECT_NE(set, (before[c.offset] & c.bit) != 0);
            EXPECT_EQ(changesOutside(before, t->working, {{c.offset, c.bit}}), "");
            // Reading four cells includes the padding, so an "s" left over from "Yes" would show
            // up behind "No".
            EXPECT_EQ(value(t, c.field, 4), set == c.setMeansYes ? "Yes " : "No  ");
        }
    }
}

TEST(OperationSetupScreen, KeyToneAndReturnToStandbyAreStoredInverted) {
    TestApp t;
    t.start();
    // With both bits clear the two fields show Yes. The first Ins gives 0x01 and the second 0x03,
    // so the second toggle has to leave its neighbour's bit alone.
    t->working[0xD8] &= static_cast<std::uint8_t>(~0x03);
    focusField(t, 2);
    EXPECT_EQ(value(t, 2, 4), "Yes ");
    t.press(kKeyIns);
    EXPECT_EQ(t->working[0xD8] & 0x03, 0x01);
    t.press({kKeyDown, kKeyIns});
    EXPECT_EQ(t->working[0xD8] & 0x03, 0x03);
    EXPECT_EQ(value(t, 3, 4), "No  ");
}

TEST(OperationSetupScreen, DelayStepsKeepTheBackLightWithinTheStandbyDelay) {
    struct Case {
        const char* label;
        int field;  // 5 standby, 6 back light
        int s, b;   // codes before
        Key key;
        int sAfter, bAfter;
        const char* standby;
        const char* backLight;
    };
    // A standby step wraps and then lowers the back light to the new standby code if it is above
    // it: 5 and 5 stepped back give 4 and 4. A back light step forward returns to 0 when it would
    // reach the standby code, so 6 under 7 gives 0, not 7. Stepping back from 0 gives the standby
    // code itself, and 10 above a standby of 4 drops to 4.
    static const Case kCases[] = {
        {"standby 32 forward wraps and pulls the back light down", 5, 15, 9, kKeyIns, 0, 0, "02", "02"},
        {"standby 02 back wraps and leaves the back light", 5, 0, 0, kKeyDel, 15, 0, "32", "02"},
        {"standby 02 back leaves a back light above it", 5, 0, 3, asciiKey('-'), 15, 3, "32", "08"},
        {"standby forward leaves a shorter back light", 5, 4, 2, asciiKey('+'), 5, 2, "12", "06"},
        {"standby back to the back light's code pulls it", 5, 5, 5, kKeyDel, 4, 4, "10", "10"},
        {"standby forward mends a back light above it", 5, 3, 9, kKeySpace, 4, 4, "10", "10"},
        {"back light with standby 02 stays at 02", 6, 0, 0, kKeyIns, 0, 0, "02", "02"},
        {"back light 02 back becomes the standby delay", 6, 7, 0, kKeyDel, 7, 7, "16", "16"},
        {"back light one below the standby forward becomes 02", 6, 7, 6, kKeyIns, 7, 0, "16", "02"},
        {"back light forward", 6, 7, 2, kKeySpace, 7, 3, "16", "08"},
        {"back light back", 6, 7, 2, asciiKey('-'), 7, 1, "16", "04"},
        {"back light equal to standby, back", 6, 7, 7, kKeyDel, 7, 6, "16", "14"},
        {"back light above standby forward", 6, 4, 10, kKeyIns, 4, 0, "10", "02"},
        {"back light above standby back", 6, 4, 10, kKeyDel, 4, 4, "10", "10"},
        {"back light 32 forward with standby 32", 6, 15, 15, asciiKey('+'), 15, 0, "32", "02"},
        {"Enter changes nothing", 6, 4, 10, kKeyEnter, 4, 10, "10", "22"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        // The low nibbles are no part of the delays and must survive. The XOR gives the two bytes
        // different patterns, such as 0x0F beside 0x0A, so a nibble copied across would be
        // noticed.
        for (std::uint8_t low : {0x00, 0x0F, 0x0A}) {
            TestApp t;
            t.start();
            t->working[0xC4] = low;
            t->working[0xC5] = static_cast<std::uint8_t>(low ^ 0x05);
            setDelays(*t, c.s, c.b);
            const CodeplugImage before = t->working;
            focusField(t, c.field);
            t.press(c.key);
            EXPECT_EQ(t->working[0xC4] >> 4, c.sAfter);
            EXPECT_EQ(t->working[0xC5] >> 4, c.bAfter);
            EXPECT_EQ(changesOutside(before, t->working, {{0xC4, 0xF0}, {0xC5, 0xF0}}), "");
            EXPECT_EQ(value(t, 5, 2), c.standby);
            EXPECT_EQ(value(t, 6, 2), c.backLight);
        }
    }
}

TEST(OperationSetupScreen, ShowsAnImageWithTheBackLightAboveTheStandbyAsItIs) {
    TestApp t;
    t.start();
    // Code 12 lies above code 2, a pair that a step would bring together. Opening the window only
    // shows it, as 26 and 06.
    setDelays(*t, 2, 12);
    t.press(kKeyAltF1);
    EXPECT_EQ(value(t, 5, 2), "06");
    EXPECT_EQ(value(t, 6, 2), "26");
    EXPECT_EQ(t->working[0xC5] >> 4, 12);
}

}  // namespace
