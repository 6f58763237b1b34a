// Over many random images: every value key on every field of the editing screens other than the maps
// changes no bit outside that field, and the focus highlight survives the redrawn value.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/focus.h"
#include "codeplug/codeplug_image.h"
#include "forms/map_navigation.h"
#include "screen/focus_tables.h"
#include "support/image_diff.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

using enum ScreenId;

struct FieldBits {
    const char* name;
    ScreenId screen;
    Key hotKey;
    int field;  ///< -1: the field the hot key chooses (the current display mode)
    std::vector<ByteMask> bits;
    std::vector<Key> keys;  ///< extra keys besides Insert, Delete, "+", "-" and Space
};

std::vector<FieldBits> allFields() {
    const std::vector<Key> none;
    std::vector<FieldBits> f{
        {"display mode",
         displayMode,
         kKeyCtrlF6,
         -1,
         {{0xCF, 0x40}, {0xD0, 0x40}, {0xD2, 0x40}, {0xD5, 0x80}},
         {kKeyRight, kKeyLeft, kKeyUp, kKeyDown}},
        {"dealer number",
         dealerSerial,
         kKeyAltZ,
         0,
         {{0xF4, 0xFF}, {0xF5, 0xFF}, {0xF6, 0xFF}, {0xF7, 0xFF}, {0xF8, 0xFF}, {0xF9, 0xFF}, {0xFA, 0xFF}},
         {asciiKey('Q'), asciiKey('~')}},
        // Space clears the low bits as well; the other keys keep them (checked below).
        {"serial number",
         dealerSerial,
         kKeyAltZ,
         1,
         {{0xF1, 0xFF}, {0xF2, 0xFF}, {0xF3, 0xFF}},
         {asciiKey('7')}},
        {"icon timing Map1", iconSetup, kKeyCtrlF7, 0, {{0x08, 0x06}}, none},
        {"icon timing Map2", iconSetup, kKeyCtrlF7, 1, {{0x35, 0x06}}, none},
        {"icon timing Map3", iconSetup, kKeyCtrlF7, 2, {{0x62, 0x06}}, none},
        {"public data bank icon", iconSetup, kKeyCtrlF7, 3, {{0xCD, 0x02}}, none},
        {"paging source tone timing", iconSetup, kKeyCtrlF7, 4, {{0xC5, 0x0E}}, none},
        {"standard operation mode", operationSetup, kKeyAltF1, 0, {{0xCD, 0x01}}, none},
        {"stock pager operation mode", operationSetup, kKeyAltF1, 1, {{0xCD, 0x40}}, none},
        {"key tone", operationSetup, kKeyAltF1, 2, {{0xD8, 0x01}}, none},
        {"return to standby", operationSetup, kKeyAltF1, 3, {{0xD8, 0x02}}, none},
        {"display off", operationSetup, kKeyAltF1, 4, {{0xDC, 0x01}}, none},
        {"standby delay", operationSetup, kKeyAltF1, 5, {{0xC4, 0xF0}, {0xC5, 0xF0}}, none},
        {"back light delay", operationSetup, kKeyAltF1, 6, {{0xC5, 0xF0}}, none},
        {"power on type", powerOnTitle, kKeyCtrlF8, 0, {{0xC7, 0x07}}, none},
        {"baud rate", rfReceiver, kKeyAltF2, 0, {{0x88, 0xE0}, {0x89, 0xF0}, {0x8D, 0xFF}}, none},
        {"frequency Map1",
         rfReceiver,
         kKeyAltF2,
         1,
         {{0x00, 0xFF}, {0x01, 0xFF}, {0x02, 0xFC}},
         {asciiKey('0'), asciiKey('5'), asciiKey('9')}},
        {"frequency Map2",
         rfReceiver,
         kKeyAltF2,
         2,
         {{0x2D, 0xFF}, {0x2E, 0xFF}, {0x2F, 0xFC}},
         {asciiKey('0'), asciiKey('5'), asciiKey('9')}},
        {"frequency Map3",
         rfReceiver,
         kKeyAltF2,
         3,
         {{0x5A, 0xFF}, {0x5B, 0xFF}, {0x5C, 0xFC}},
         {asciiKey('0'), asciiKey('5'), asciiKey('9')}},
        {"data input polarity", rfReceiver, kKeyAltF2, 4, {{0xD6, 0x80}}, none},
        {"RF enable level", rfReceiver, kKeyAltF2, 5, {{0x14, 0x04}, {0x41, 0x04}, {0x6E, 0x04}}, none},
        {"RF enable preactive width", rfReceiver, kKeyAltF2, 6, {{0x89, 0xF0}}, none},
        {"PLL enable preactive width", rfReceiver, kKeyAltF2, 7, {{0x8D, 0xFF}}, none},
        {"number length", fourLine, kKeyAltF3, 0, {{0xCC, 0x1C}}, none},
        {"BEL", fourLine, kKeyAltF3, 1, {{0xCC, 0x80}}, none},
        {"FF", fourLine, kKeyAltF3, 2, {{0xCC, 0x40}}, none},
        {"CR", fourLine, kKeyAltF3, 3, {{0xCC, 0x20}}, none},
        {"LF", fourLine, kKeyAltF3, 4, {{0xCE, 0x10}}, none},
    };
    for (int k = 1; k <= 14; ++k)
        f.push_back({"title character",
                     powerOnTitle,
                     kKeyCtrlF8,
                     k,
                     {{kOffPowerOnText + k - 1, 0xFF}},
                     {asciiKey('x'), makeKey(0, 0xE1), kKeyBackspace}});
    return f;
}

TEST(EditingScreens, EveryValueKeyChangesOnlyTheBitsOfItsField) {
    const std::vector<FieldBits> fields = allFields();
    std::mt19937 random(417);
    std::uniform_int_distribution<int> byte(0, 255);
    TestApp t;
    t.start();
    for (int image = 0; image < 100; ++image) {
        CodeplugImage start;
        for (auto& b : start.bytes) b = static_cast<std::uint8_t>(byte(random));
        for (const FieldBits& f : fields) {
            const std::array<Key, 5> value = valueKeys();
            std::vector<Key> keys(value.begin(), value.end());
            keys.insert(keys.end(), f.keys.begin(), f.keys.end());
            for (Key key : keys) {
                SCOPED_TRACE("image " + std::to_string(image) + ", " + f.name +
                             (f.field > 0 ? " " + std::to_string(f.field) : "") + ", key " +
                             std::to_string(key));
                t->working = start;
                t.press(f.hotKey);
                if (f.field >= 0 && f.field != t->focus.field)
                    moveFocus(*t, static_cast<std::uint8_t>(f.field));
                const CodeplugImage before = t->working;
                t.press(key);
                EXPECT_EQ(changesOutside(before, t->working, f.bits), "");
                if (f.screen == dealerSerial && f.field == 1 && key != kKeySpace) {
                    EXPECT_EQ(t->working[0xF3] & 3, before[0xF3] & 3);
                }
                // The focused field, which typing may have moved on, still shows the focus.
                ASSERT_EQ(t->focus.screenId, f.screen);
                const FieldPlace& p = focusTable(f.screen)[t->focus.field];
                EXPECT_EQ(attrLetters(*t, t->focus.origin.row + p.row, t->focus.origin.col + p.col, p.cells),
                          std::string(p.cells, '*'));
            }
        }
    }
}

}  // namespace
