#include "forms/map_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/focus.h"
#include "app/screen_switch.h"
#include "codeplug/codeplug_image.h"
#include "codeplug/default_image.h"
#include "forms/map_navigation.h"
#include "support/test_app.h"

namespace {

// Colour attributes of the map windows.
constexpr std::uint8_t kDesk = 0x80, kActive = 0x3E, kInactive = 0x38, kTpl = 0x3B, kVal = 0x3F,
                       kFocus = 0xB0, kMapNo = 0x3C, kShadow = 0x08, kChosen = 0x39, kMsg = 0x3A;

// Map1 lies at row 5, column 3; its Main row is screen row 8.
constexpr int kMainRow = 8;

// Builds the 80 attributes of the Main row: 11 cells up to the first slot, six slots of 11 (three
// flag cells, seven address cells, one line) and three closing cells. Only the flag of slot A1
// varies, since the focus rests there after start-up.
std::string mainRowAttrs(std::uint8_t firstFlag) {
    std::string a = attrRuns({{1, kDesk}, {2, kInactive}, {1, kActive}, {6, kTpl}, {1, kActive}});
    for (int slot = 0; slot < 6; ++slot)
        a += attrRuns({{3, slot == 0 ? firstFlag : kChosen}, {7, kVal}, {1, kActive}});
    return a + attrRuns({{1, kActive}, {1, kShadow}, {1, kDesk}});
}

TEST(MapScreen, StartUpLeavesTheThreeMapWindowsStackedWithMap1OnTop) {
    TestApp t;
    t.start();
    const std::string line(66, '\0');
    // The line characters take several bytes in UTF-8, so they are appended in loops instead of
    // with a fill constructor. The counts add up to 80 cells: 11 + 66 here, then the corner and
    // two blanks.
    std::string top = " ╔╔╔═[C-F1]";
    for (int i = 0; i < 66; ++i) top += "═";
    std::string bottom = " ╚╚╚";
    for (int i = 0; i < 73; ++i) bottom += "═";
    std::string shadow = "  ";
    for (int i = 0; i < 77; ++i) shadow += "▀";
    static const struct {
        int row;
        std::string text;
    } kRows[] = {
        {5, top + "╗  "},
        {6, " ║║║Map1" + std::string(69, ' ') + "║  "},
        {7, " ║║║      ┌──  A1  ──┬──  A2  ──┬──  A3  ──┬──  A4  ──┬──  A5  ──┬──  A6  ──┐║  "},
        {8, " ║║║  Main│ENB      8│DSB      0│DSB      0│DSB      0│DSB      0│DSB      0│║  "},
        {9, " ║║║      └──────────┴──────────┴──────────┴──────────┴──────────┴──────────┘║  "},
        {10, " ║║║A-Mode┌Personal  ┬Personal  ┬Personal  ┬Personal  ┬Personal  ┬Personal  ┐║  "},
        {11, " ║║║ Alert│Standard  │Standard  │Standard  │Standard  │Standard  │Standard  │║  "},
        {12, " ║║║  Type└0.Digit152┴0.Digit152┴0.Digit152┴0.Digit152┴0.Digit152┴0.Digit152┘║  "},
        {21, " ║║║  Type└1.ASCII152┴1.ASCII152┴1.ASCII152┴1.ASCII152┴1.ASCII152┴1.ASCII152┘║  "},
        {22, bottom + "╝  "},
        {23, shadow + " "},
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(t.rowLine(r.row), r.text);
    }
    // The top row has no shadow, so it ends in two desk cells where the rows below have a shadow
    // cell and one desk cell.
    EXPECT_EQ(t.rowAttrs(5), attrRuns({{1, kDesk}, {2, kInactive}, {75, kActive}, {2, kDesk}}));
    EXPECT_EQ(t.rowAttrs(6), attrRuns({{1, kDesk},
                                       {2, kInactive},
                                       {1, kActive},
                                       {3, kTpl},
                                       {1, kMapNo},
                                       {69, kTpl},
                                       {1, kActive},
                                       {1, kShadow},
                                       {1, kDesk}}));
    // The header line: its line characters in the frame attribute, the slot names in the
    // template-text attribute; the line under the Main row entirely in the frame attribute.
    std::string header = attrRuns({{1, kDesk}, {2, kInactive}, {1, kActive}, {6, kTpl}, {1, kActive}});
    for (int slot = 0; slot < 6; ++slot) header += attrRuns({{2, kActive}, {6, kTpl}, {3, kActive}});
    EXPECT_EQ(t.rowAttrs(7), header + attrRuns({{1, kActive}, {1, kShadow}, {1, kDesk}}));
    EXPECT_EQ(
        t.rowAttrs(9),
        attrRuns(
            {{1, kDesk}, {2, kInactive}, {1, kActive}, {6, kTpl}, {68, kActive}, {1, kShadow}, {1, kDesk}}));
    EXPECT_EQ(t.rowAttrs(kMainRow), mainRowAttrs(kFocus));
    // The half blocks under the window carry the same attribute as the bare desk, so it is the
    // text check of row 23 that proves the shadow is there.
    EXPECT_EQ(t.rowAttrs(23), attrRuns({{80, kDesk}}));
    EXPECT_EQ(t->focus.screenId, ScreenId::map1);
    EXPECT_EQ(t->focus.field, 0);
    EXPECT_EQ(t->focus.handler, &mapEnableFlagField);
    EXPECT_EQ(t->selectedMap, 0);
}

TEST(MapScreen, ModeRowsGiveLinesTheFrameAttributeAndTheModeLetterTheMapNumberAttribute) {
    TestApp t;
    t.start();
    std::string alert = attrRuns({{1, kDesk}, {2, kInactive}, {1, kActive}, {1, kMapNo}, {5, kTpl}});
    std::string data = attrRuns({{1, kDesk}, {2, kInactive}, {1, kActive}, {6, kTpl}});
    std::string message = data;
    for (int slot = 0; slot < 6; ++slot) {
        // A value column is ten cells wide, but the painter gives the value attribute to eight and
        // leaves two in the template attribute. The message type row differs: its ten cells share
        // one attribute.
        const auto lineThenValue = [](std::uint8_t value) {
            return attrRuns({{1, kActive}, {8, value}, {2, kTpl}});
        };
        alert += lineThenValue(kVal);
        data += lineThenValue(kVal);
        message += attrRuns({{1, kActive}, {10, kMsg}});
    }
    // Two frame cells in a row: the line that closes slot A6 and the window's own right frame.
    const std::string end = attrRuns({{1, kActive}, {1, kActive}, {1, kShadow}, {1, kDesk}});
    // A mode takes three rows starting at row 10, in the order alerting type, data feature,
    // message type, so mode D ends on row 21.
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(t.rowAttrs(10 + 3 * mode), alert + end);
        EXPECT_EQ(t.rowAttrs(11 + 3 * mode), data + end);
        EXPECT_EQ(t.rowAttrs(12 + 3 * mode), message + end);
    }
}

// Map2 with values of every kind, painted under display mode 8.
TEST(MapScreen, PaintsEveryValueTextOfTheSelectedMap) {
    TestApp t;
    t.start();
    CodeplugImage& img = t->working;
    writeCapCodeAddress(img, 1, 0, 2'097'151);
    img[capCodeOffset(1, 0) + 2] |= 1;  // disabled
    writeCapCodeAddress(img, 1, 1, 0);
    img[capCodeOffset(1, 1) + 2] &= 0xFE;  // enabled
    writeCapCodeAddress(img, 1, 2, 1'000'000);
    writeCapCodeAddress(img, 1, 3, 10);
    const std::uint8_t modeA[6] = {0x00, 0x52, 0xA6, 0xF9, 0x0C, 0x3D};
    const std::uint8_t modeD[6] = {0x34, 0x15, 0x23, 0x17, 0x0A, 0x3E};
    for (int slot = 0; slot < 6; ++slot) {
        modeSetting(img, 1, slot, 0) = modeA[slot];
        modeSetting(img, 1, slot, 3) = modeD[slot];
    }
    writeDisplayMode(img, 8);
    t.press(kKeyCtrlF2);
    EXPECT_EQ(t->selectedMap, 1);
    static const struct {
        int row;
        const char* text;
    } kRows[] = {
        {6, " ║║Map2"},
        {8, " ║║  Main│DSB2097151│ENB      0│DSB1000000│DSB     10│DSB      0│DSB      0│║║"},
        {10, " ║║A-Mode┌Personal  ┬Public    ┬Memobank  ┬Locked    ┬Personal  ┬Personal  ┐║║"},
        {11, " ║║ Alert│User Set  │Standard  │Beep      │Mute      │User Set  │Mute      │║║"},
        {12, " ║║  Type└0.Digit152┴2.-Error--┴6.Service ┴9.ASCII144┴C.Digit144┴D.ASCII144┘║║"},
        {19, " ║║D-Mode┌Personal  ┬Personal  ┬Personal  ┬Personal  ┬Personal  ┬Personal  ┐║║"},
        {20, " ║║ Alert│Mute      │Standard  │Beep      │Standard  │User Set  │Mute      │║║"},
        {21, " ║║  Type└4.Digit-4L┴5.ASCII-4L┴3.-Error--┴7.-Error--┴A.-Error--┴E.-Error--┘║║"},
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.row);
        const std::string expected = r.text;
        EXPECT_EQ(t.rowLine(r.row, 0, 78).substr(0, expected.size()), expected);
    }
}

TEST(MapScreen, DisplayModeChangesTheLabelsWhenTheWindowIsPaintedAgain) {
    TestApp t;
    t.start();
    modeSetting(t->working, 0, 0, 0) = 0x18;
    writeDisplayMode(t->working, 8);
    paintScreen(*t, ScreenId::map1);
    EXPECT_EQ(t.rowLine(12, 11, 10), "8.Digit144");
    writeDisplayMode(t->working, 12);
    // The old label has to stay here: writing the display mode touches the image only, and the
    // next paint brings the new last digit, 0 for type 8 under mode 12.
    EXPECT_EQ(t.rowLine(12, 11, 10), "8.Digit144");
    paintScreen(*t, ScreenId::map1);
    EXPECT_EQ(t.rowLine(12, 11, 10), "8.Digit140");
}

// The address of slot A2 of Map1: field 3, digit cells on row 8, columns 25..31.
struct AddressCase {
    const char* label;
    std::uint32_t painted;
    std::vector<Key> keys;
    // Kept apart from the number because the cells are not formatted anew after an edit: 100 minus
    // one leaves "    099", with its zero, while 99 is stored.
    const char* cells;
    std::uint32_t address;
};

TEST(MapScreen, AddressFieldEditsTheDigitCellsAndStoresTheNumberUnderTheRangeRule) {
    const Key ins = kKeyIns, del = kKeyDel;
    const auto digits = [](const char* s) {
        std::vector<Key> ks;
        for (; *s; ++s) ks.push_back(asciiKey(*s));
        return ks;
    };
    // The expected results follow one rule: a number above 2'097'151 has its leading digit set to
    // 0. Thus 2500000 becomes 0500000; a further 1 shifts it to 5000001, which becomes 0000001.
    // Delete on zero borrows through the seven digits to 9999999 and ends as 0999999.
    static const AddressCase kCases[] = {
        {"digits shift in from the right", 0, digits("2500000"), "0500000", 500'000},
        {"an eighth digit overflows the range", 0, digits("25000001"), "0000001", 1},
        {"a digit on a painted number", 123, digits("4"), "   1234", 1234},
        {"Insert past the range", 2'097'151, {ins}, "0097152", 97'152},
        {"Insert carries into a blank", 99, {ins}, "    100", 100},
        {"plus steps up as well", 8, {asciiKey('+')}, "      9", 9},
        {"Delete on a painted zero", 0, {del}, "0999999", 999'999},
        {"minus borrows through zeros", 100, {asciiKey('-')}, "    099", 99},
        {"Space clears to zeros", 1234, {kKeySpace}, "0000000", 0},
        {"Space then Insert", 1234, {kKeySpace, ins}, "0000001", 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        TestApp t;
        t.start();
        writeCapCodeAddress(t->working, 0, 1, c.painted);
        // Puts the address just written into the cells before any key arrives; the cases start
        // from that painted number, including its leading blanks.
        paintScreen(*t, ScreenId::map1);
        moveFocusWithinRow(*t, 3);
        const CodeplugImage before = t->working;
        for (Key k : c.keys) t.press(k);
        EXPECT_EQ(t.rowLine(kMainRow, 25, 7), c.cells);
        EXPECT_EQ(t.rowAttrs(kMainRow, 25, 7), attrRuns({{7, kFocus}}));
        EXPECT_EQ(readCapCode(t->working, 0, 1).address, c.address);
        CodeplugImage others = t->working;
        // Copies the slot's three bytes back from the earlier image, so the comparison below fails
        // on a change to any other byte.
        for (int i = 0; i < 3; ++i) others[capCodeOffset(0, 1) + i] = before[capCodeOffset(0, 1) + i];
        EXPECT_EQ(others, before) << "only the slot's bytes change";
    }
}

TEST(MapScreen, AddressEditsKeepTheFlagBitsOfTheSlot) {
    TestApp t;
    t.start();
    // The low three bits of the third byte are flags, and the address has to be stored around
    // them. Bits 1 and 2 are read back as aux, so 0x07 gives 3.
    t->working[capCodeOffset(0, 5) + 2] = 0x07;  // disabled, both auxiliary bits set
    paintScreen(*t, ScreenId::map1);
    moveFocusWithinRow(*t, 11);
    t.type("1234567");
    // One step up and two down turn 1234567 into 1234566, so the flags must survive typed digits
    // as well as both step directions.
    t.press({kKeyIns, kKeyDel, kKeyDel});
    EXPECT_EQ(t.rowLine(kMainRow, 69, 7), "1234566");
    const CapCode c = readCapCode(t->working, 0, 5);
    EXPECT_EQ(c.address, 1'234'566u);
    EXPECT_TRUE(c.disabled);
    EXPECT_EQ(c.aux, 3);
    // Painting again takes the row from the image instead of the edited cells, so it shows that
    // flag and address were both stored.
    paintScreen(*t, ScreenId::map1);
    EXPECT_EQ(t.rowLine(kMainRow, 66, 10), "DSB1234566");
}

TEST(MapScreen, EnableFlagKeysInvertTheDisableFlag) {
    for (Key k : valueKeys()) {
        SCOPED_TRACE(k);
        TestApp t;
        t.start();
        t.press(k);
        EXPECT_EQ(t.rowLine(kMainRow, 11, 10), "DSB      8");
        EXPECT_EQ(t.rowAttrs(kMainRow, 11, 3), attrRuns({{3, kFocus}}));
        EXPECT_TRUE(readCapCode(t->working, 0, 0).disabled);
        EXPECT_EQ(readCapCode(t->working, 0, 0).address, 8u);
        t.press(k);
        EXPECT_EQ(t.rowLine(kMainRow, 11, 3), "ENB");
        // The second press must restore the whole default image, which also rules out any lasting
        // change to the address that shares bytes with the flag.
        EXPECT_EQ(t->working, defaultImage());
    }
}

// The mode fields of slot A3 in mode B: alerting type field 32 (row 13), data feature 38
// (row 14), message type 44 (row 15), all at columns 33..42.
struct ModeCase {
    const char* label;
    int field;
    std::uint8_t before;
    Key key;
    // The whole mode byte after the key, not just the stepped part, so the case also states that
    // the other two values stay.
    std::uint8_t after;
    const char* text;  ///< the value text as it is written again
};

// The alerting type only alternates between Personal and Public: either direction clears bit 7 and
// inverts bit 6, so Locked (3) gives 0 and Memobank (2) gives 1. The data feature runs through its
// four values and wraps at both ends.
TEST(MapScreen, ModeFieldsStepTheirOwnBitsAndWriteTheTextsAgain) {
    const Key ins = kKeyIns, del = kKeyDel, plus = asciiKey('+'), minus = asciiKey('-');
    static const ModeCase kCases[] = {
        {"Insert on Locked gives Personal", 32, 0xED, ins, 0x2D, "Personal"},
        {"Insert on Memobank gives Public", 32, 0xAD, ins, 0x6D, "Public  "},
        {"Delete on Public gives Personal", 32, 0x51, del, 0x11, "Personal"},
        {"Space on Personal gives Public", 32, 0x11, kKeySpace, 0x51, "Public  "},
        {"minus on Personal gives Public", 32, 0x11, minus, 0x51, "Public  "},
        {"Insert on User Set gives Standard", 38, 0xC1, ins, 0xD1, "Standard"},
        {"plus on Mute gives User Set", 38, 0xF1, plus, 0xC1, "User Set"},
        {"Delete on User Set gives Mute", 38, 0x41, del, 0x71, "Mute    "},
        {"minus on Beep gives Standard", 38, 0x61, minus, 0x51, "Standard"},
        {"Insert on 6 gives 8", 44, 0xD6, ins, 0xD8, "8.Digit142"},
        {"Insert on D gives 0", 44, 0xDD, ins, 0xD0, "0.Digit152"},
        {"Delete on 0 gives D", 44, 0xD0, del, 0xDD, "D.ASCII144"},
        {"Insert on 2 gives 4", 44, 0xD2, ins, 0xD4, "4.Digit-4L"},
        {"Delete on 7 gives 6", 44, 0xD7, del, 0xD6, "6.Service "},
        {"Insert on E gives 0", 44, 0xDE, ins, 0xD0, "0.Digit152"},
        {"Space on 1 gives 4", 44, 0x11, kKeySpace, 0x14, "4.Digit-4L"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        TestApp t;
        t.start();
        modeSetting(t->working, 0, 2, 1) = c.before;
        paintScreen(*t, ScreenId::map1);
        moveFocus(*t, static_cast<std::uint8_t>(c.field));
        const CodeplugImage before = t->working;
        t.press(c.key);
        EXPECT_EQ(modeSetting(t->working, 0, 2, 1), c.after);
        CodeplugImage others = t->working;
        modeSetting(others, 0, 2, 1) = c.before;
        EXPECT_EQ(others, before);
        // Fields of one slot in successive rows are six apart, so 32, 38 and 44 give rows 13, 14
        // and 15.
        const int row = 13 + (c.field - 32) / 6;
        EXPECT_EQ(t.rowLine(row, 33, 10).substr(0, std::string(c.text).size()), c.text);
        EXPECT_EQ(t.rowAttrs(row, 33, 10), attrRuns({{10, kFocus}}));
        // The other two texts of the slot and mode, in their normal attributes.
        for (int other = 32; other <= 44; other += 6) {
            if (other == c.field) continue;
            const int r = 13 + (other - 32) / 6;
            // These fields never had the focus, so they keep the painter's attributes: eight value
            // cells, or ten for the message type.
            EXPECT_EQ(t.rowAttrs(r, 33, other == 44 ? 10 : 8),
                      attrRuns({{other == 44 ? 10 : 8, other == 44 ? kMsg : kVal}}));
        }
    }
}

// Steps land only on 0, 1, 4, 5, 6, 8, 9, 12 and 13, and wrap between 13 and 0. A start on a
// skipped type goes to the nearest of these in the step's direction, so 10 goes up to 12 and down
// to 9.
TEST(MapScreen, MessageTypeStepsOverTheInvalidTypes) {
    static const struct {
        int from, up, down;
    } kSteps[] = {{0, 1, 13},  {1, 4, 0},   {2, 4, 1},   {3, 4, 1},  {4, 5, 1},   {5, 6, 4},
                  {6, 8, 5},   {7, 8, 6},   {8, 9, 6},   {9, 12, 8}, {10, 12, 9}, {11, 12, 9},
                  {12, 13, 9}, {13, 0, 12}, {14, 0, 13}, {15, 0, 13}};
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.from);
        EXPECT_EQ(stepMessageType(s.from, +1), s.up);
        EXPECT_EQ(stepMessageType(s.from, -1), s.down);
    }
}

// A message type change renews the help panel: the screen is the one that focusing the
// field with the new value gives.
TEST(MapScreen, MessageTypeChangeLeavesTheScreenAsFocusingTheNewValueDoes) {
    for (int field : {24, 29, 80}) {
        SCOPED_TRACE(field);
        // Mode fields start at 12, with six slots to a row and 18 fields to a mode. Field 80 is 68
        // past the start: slot 68 % 6 = 2 and mode 68 / 18 = 3.
        const int slot = (field - 12) % 6, mode = (field - 12) / 18;
        TestApp t, fresh;
        t.start();
        fresh.start();
        std::uint8_t& b = modeSetting(fresh->working, 0, slot, mode);
        // Applies to the image what Insert should do, keeping the upper four bits. The image has
        // to be changed and painted before the focus moves, so that the help panel is drawn over
        // the new label.
        b = static_cast<std::uint8_t>((b & 0xF0) | stepMessageType(b & 0x0F, +1));
        paintScreen(*fresh, ScreenId::map1);
        moveFocus(*t, static_cast<std::uint8_t>(field));
        moveFocus(*fresh, static_cast<std::uint8_t>(field));
        t.press(kKeyIns);
        EXPECT_EQ(t->working, fresh->working);
        EXPECT_EQ(screenDifference(t, fresh), "");
    }
}

TEST(MapScreen, KeysWithACharacterCodeThatAFieldDoesNotUseChangeNothing) {
    static const Key kKeys[] = {kKeyEnter, kKeyEsc, kKeyTab, asciiKey('a'), asciiKey('Z'), asciiKey('*')};
    // One field of each kind (flag, address, alerting type, data feature, message type) and the
    // last field of the grid.
    for (int field : {0, 1, 12, 18, 24, 83}) {
        for (Key k : kKeys) {
            SCOPED_TRACE(testing::Message() << "field " << field << " key " << std::hex << k);
            TestApp t;
            t.start();
            moveFocus(*t, static_cast<std::uint8_t>(field));
            // Copied after the focus move, so the highlight and an open help panel belong to the
            // state that the key must leave alone.
            const auto screen = t->screen.text.bytes;
            const FocusState focus = t->focus;
            t.press(k);
            EXPECT_EQ(t->screen.text.bytes, screen);
            EXPECT_EQ(t->working, defaultImage());
            EXPECT_EQ(t->focus.field, focus.field);
            EXPECT_EQ(t->focus.handler, focus.handler);
        }
    }
}

}  // namespace
