/*
 * Drives the dealer and serial number window by key presses and compares three things that must
 * agree: the image in `working`, the cells of the window and the copies in title row 0. The dealer
 * number takes seven bytes, one character each; the serial number takes 0xF1, 0xF2 and the upper
 * six bits of 0xF3. Field 0 is the dealer number and field 1 the serial number, so the serial
 * tests press Down after Alt-Z. A test that needs a given number writes it after start() and
 * before Alt-Z, so that the opening paint shows it.
 */
#include "forms/dealer_serial_screen.h"

#include <gtest/gtest.h>

#include "support/image_diff.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

constexpr Cell kDealerSerialCorner{12, 12};  // the window's top-left frame corner
constexpr int kTop = kDealerSerialCorner.row, kLeft = kDealerSerialCorner.col;
// The value starts after the frame, the 13 label characters and the divider: 1 + 13 + 1 = 15,
// which puts it at screen cell (13, 27).
constexpr Cell kDealer = kDealerSerialCorner + Cell{1, 15};
constexpr Cell kSerial = kDealerSerialCorner + Cell{3, 15};

// Taking a char[8] by reference makes the compiler reject a literal that is not exactly seven
// characters plus its terminator, and the loop leaves the terminator out of the image.
void setDealer(App& app, const char (&text)[8]) {
    for (int i = 0; i < 7; ++i) app.working[kOffDealerNumber + i] = static_cast<std::uint8_t>(text[i]);
}

/// Start-up, then Alt-Z, optionally with the focus moved to the Serial Number.
void open(TestApp& t, bool serial = false) {
    t.start();
    t.press(kKeyAltZ);
    if (serial) t.press(kKeyDown);
}

std::string serialCells(TestApp& t) {
    return utf8Row(*t, kSerial.row, kSerial.col, 7);
}
// The title has its own copy of the serial number, read apart from the window so that a test
// notices when only one of them is updated.
std::string titleSerial(TestApp& t) {
    return utf8Row(*t, 0, 3, 7);
}

TEST(DealerSerialScreen, PaintsBothNumbersInTheSmallWindow) {
    TestApp t;
    t.start();
    setDealer(*t, "RV-DEAL");
    writeSerialNumber(t->working, 1234567);
    t.press(kKeyAltZ);
    static const char* const kText[] = {
        "╔═[DS]═══════════════════╗",  //
        "║Dealer Number│RV-DEAL   ║",  //
        "║─────────────┼──────────║",  //
        "║Serial Number│1234567   ║",  //
        "╚════════════════════════╝",
    };
    // The dealer characters keep the template attribute; the serial digits take the value
    // attribute, and the focus is on the Dealer Number.
    static const std::string kAttrs[] = {
        "FFFFFFFFFFFFFFFFFFFFFFFFFF",   //
        "FTTTTTTTTTTTTTT*******TTTFS",  //
        "FTTTTTTTTTTTTTTTTTTTTTTTTFS",  //
        "FTTTTTTTTTTTTTTVVVVVVVTTTFS",  //
        "FFFFFFFFFFFFFFFFFFFFFFFFFFS",
    };
    // The text rows are 26 cells wide; from the second row on, the attributes have a 27th letter
    // for the shadow, which starts one row down.
    expectWindow(*t, kDealerSerialCorner, 26, kText, kAttrs);
    EXPECT_EQ(utf8Row(*t, 0, 66, 14), "Dealer:RV-DEAL");  // the painter writes the title's dealer too
}

TEST(DealerSerialScreen, TypedCharactersShiftInFromTheRight) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Each key drops the leftmost character and appends its own: the eighth letter pushes out the
    // A, and a single A leaves six of the zeros present after start-up. Space, plus and minus are
    // ordinary characters here, although they clear or step the serial number.
    static const Case kCases[] = {
        {"ABCDEFGH", "BCDEFGH"},
        {"A", "000000A"},
        {" ", "000000 "},
        {"+-~", "0000+-~"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        TestApp t;
        open(t);
        t.type(c.typed);
        EXPECT_EQ(utf8Row(*t, kDealer.row, kDealer.col, 7), c.shown);
        EXPECT_EQ(utf8Row(*t, 0, 73, 7), c.shown);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(t->working[kOffDealerNumber + i], c.shown[i]);
        EXPECT_EQ(t->focus.field, 0);
    }
}

TEST(DealerSerialScreen, KeysWithoutAPrintableCharacterLeaveTheDealerNumber) {
    TestApp t;
    open(t);
    const CodeplugImage before = t->working;
    t.press({kKeyIns, kKeyDel, kKeyEnter, kKeyBackspace, kKeyEsc, kKeyLeft, kKeyRight});
    EXPECT_EQ(t->working, before);
    EXPECT_EQ(t->focus.field, 0);
}

TEST(DealerSerialScreen, SerialDigitsShiftInAndTheRangeRuleApplies) {
    struct Case {
        const char* label;
        std::uint32_t from;
        std::initializer_list<Key> keys;
        const char* shown;
        std::uint32_t stored;
    };
    // The largest number kept whole is 2097151; a larger result loses its millions digit, so
    // 2097151 + 1 = 2097152 becomes 97152. One below zero wraps to 9999999, which the same rule
    // cuts to 999999.
    static const Case kCases[] = {
        {"a digit shifts in", 123, {asciiKey('4')}, "0001234", 1234},
        {"seven nines lose the first digit",
         0,
         {asciiKey('9'), asciiKey('9'), asciiKey('9'), asciiKey('9'), asciiKey('9'), asciiKey('9'),
          asciiKey('9')},
         "0999999",
         999999},
        {"2097151 stays", 209715, {asciiKey('1')}, "2097151", 2097151},
        {"2097152 loses its first digit", 209715, {asciiKey('2')}, "0097152", 97152},
        {"Insert adds one", 1999, {kKeyIns}, "0002000", 2000},
        {"plus adds one", 41, {asciiKey('+')}, "0000042", 42},
        {"Insert on 2097151 goes past the range", 2097151, {kKeyIns}, "0097152", 97152},
        {"Delete subtracts one", 2000, {kKeyDel}, "0001999", 1999},
        {"minus subtracts one", 1, {asciiKey('-')}, "0000000", 0},
        {"Delete on zero gives nines and the range rule", 0, {kKeyDel}, "0999999", 999999},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        TestApp t;
        t.start();
        t->working[0xF3] |= 3;  // the two low bits stay with digit entry and stepping
        writeSerialNumber(t->working, c.from);
        const CodeplugImage before = t->working;
        t.press({kKeyAltZ, kKeyDown});
        t.press(c.keys);
        EXPECT_EQ(serialCells(t), c.shown);
        EXPECT_EQ(titleSerial(t), c.shown);
        EXPECT_EQ(readSerialNumber(t->working), c.stored);
        EXPECT_EQ(t->working[0xF3] & 3, 3);
        EXPECT_EQ(changesOutside(before, t->working, {{0xF1, 0xFF}, {0xF2, 0xFF}, {0xF3, 0xFC}}), "");
    }
}

TEST(DealerSerialScreen, SpaceClearsAllThreeSerialBytes) {
    TestApp t;
    t.start();
    writeSerialNumber(t->working, 1234567);
    // Set beforehand so that the zero expected below shows Space clearing these two bits as well,
    // which digits and steps keep.
    t->working[0xF3] |= 3;
    t.press({kKeyAltZ, kKeyDown, kKeySpace});
    EXPECT_EQ(t->working[0xF1], 0);
    EXPECT_EQ(t->working[0xF2], 0);
    EXPECT_EQ(t->working[0xF3], 0);
    EXPECT_EQ(serialCells(t), "0000000");
    EXPECT_EQ(attrLetters(*t, kSerial.row, kSerial.col, 7), "*******");  // the focus stays
    EXPECT_EQ(titleSerial(t), "0000000");
    t.type("5");
    EXPECT_EQ(t->working[0xF3], 5 << 2);  // the two low bits stay clear
    EXPECT_EQ(titleSerial(t), "0000005");
}

TEST(DealerSerialScreen, UpAndDownToggleBetweenTheTwoFields) {
    struct Case {
        int from;
        Key key;
    };
    static const Case kCases[] = {{0, kKeyUp}, {0, kKeyDown}, {1, kKeyUp}, {1, kKeyDown}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.from * 10 + (c.key == kKeyUp));
        TestApp t;
        open(t, c.from == 1);
        t.press(c.key);
        // With two fields, a step either way ends on the other one.
        EXPECT_EQ(t->focus.field, 1 - c.from);
        const Cell focused = c.from == 1 ? kDealer : kSerial, left = c.from == 1 ? kSerial : kDealer;
        EXPECT_EQ(attrLetters(*t, focused.row, focused.col, 7), "*******");
        EXPECT_EQ(attrLetters(*t, left.row, left.col, 7), "VVVVVVV");
    }
}

}  // namespace
