// Over many random images: every value key on every field of the editing screens, the map
// screens included, changes no bit outside the image tool's settings for that field, and the
// focus highlight survives the redrawn value. The screens and the tool take their bits from
// the same fields; this holds the two to each other.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/focus.h"
#include "codeplug/codeplug_image.h"
#include "screen/focus_tables.h"
#include "screen/screen_layout.h"
#include "settings/setting_table.h"
#include "support/image_diff.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

using enum ScreenId;

struct FieldSettings {
    std::string label;
    ScreenId screen;
    int field;  ///< -1: the field the hot key chooses (the current display mode)
    /// The settings of the image tool that the field's keys may change, its own first; the
    /// others are the exceptions that its screen makes on purpose.
    std::vector<std::string> settings;
    std::vector<Key> keys;  ///< extra keys besides Insert, Delete, "+", "-" and Space
    int onlyByte = -1;      ///< a field that holds one byte of its setting: a title character
};

std::vector<ByteMask> bitsOf(const std::vector<std::string>& names, int onlyByte = -1) {
    std::array<std::uint8_t, kImageSize> covered{};
    for (const std::string& name : names) {
        const Setting* s = findSetting(name);
        if (!s) {
            ADD_FAILURE() << "no setting " << name;
            continue;
        }
        coveredBits(*s, covered);
    }
    std::vector<ByteMask> out;
    for (int i = 0; i < kImageSize; ++i)
        if (covered[static_cast<std::size_t>(i)] != 0 && (onlyByte < 0 || i == onlyByte))
            out.push_back({i, covered[static_cast<std::size_t>(i)]});
    return out;
}

const std::vector<Key> kDigits{asciiKey('0'), asciiKey('5'), asciiKey('9')};

std::vector<FieldSettings> mapFields(int map) {
    const std::string m = "map" + std::to_string(map + 1);
    const ScreenId screen = mapScreen(map);
    std::vector<FieldSettings> f;
    for (int slot = 0; slot < kSlotsPerMap; ++slot) {
        const std::string s = m + ".a" + std::to_string(slot + 1);
        f.push_back({s + " flag", screen, 2 * slot, {s + ".enable"}, {}});
        f.push_back({s + " address", screen, 2 * slot + 1, {s + ".address"}, kDigits});
    }
    for (int field = 12; field < 12 + 72; ++field) {
        const int slot = (field - 12) % 6, mode = (field - 12) / 18;
        static const char* const kKinds[] = {"alerting_type", "data_feature", "message_type"};
        const std::string name = m + ".a" + std::to_string(slot + 1) + ".mode_" +
                                 static_cast<char>('a' + mode) + "." + kKinds[(field - 12) / 6 % 3];
        f.push_back({name, screen, field, {name}, {}});
    }
    return f;
}

std::vector<FieldSettings> formFields() {
    const std::vector<Key> none;
    std::vector<FieldSettings> f{
        {"display mode", displayMode, -1, {"display_mode"}, {kKeyRight, kKeyLeft, kKeyUp, kKeyDown}},
        {"dealer number", dealerSerial, 0, {"dealer_number"}, {asciiKey('Q'), asciiKey('~')}},
        // Space clears the two low bits as well; the other keys keep them (checked below).
        {"serial number", dealerSerial, 1, {"serial_number", "spare.0xf3"}, {asciiKey('7')}},
        {"icon timing Map1", iconSetup, 0, {"icon.map1.trigger_timing"}, none},
        {"icon timing Map2", iconSetup, 1, {"icon.map2.trigger_timing"}, none},
        {"icon timing Map3", iconSetup, 2, {"icon.map3.trigger_timing"}, none},
        {"public data bank icon", iconSetup, 3, {"icon.public_data_bank_icon"}, none},
        {"paging source tone timing", iconSetup, 4, {"icon.paging_source_tone_timing"}, none},
        {"standard operation mode", operationSetup, 0, {"operation.standard_operation_mode"}, none},
        {"stock pager operation mode", operationSetup, 1, {"operation.stock_pager_operation_mode"}, none},
        {"key tone", operationSetup, 2, {"operation.key_tone"}, none},
        {"return to standby", operationSetup, 3, {"operation.return_to_standby"}, none},
        {"display off", operationSetup, 4, {"operation.lcm_display_off"}, none},
        // The back light never stays on longer than the standby delay.
        {"standby delay", operationSetup, 5, {"operation.standby_delay", "operation.back_light_delay"}, none},
        {"back light delay", operationSetup, 6, {"operation.back_light_delay"}, none},
        {"power on type", powerOnTitle, 0, {"title.display_type"}, none},
        // A baud rate step stores fresh preactive widths, and the PLL byte's fixed low bits.
        {"baud rate",
         rfReceiver,
         0,
         {"rf.baud_rate", "rf.rf_enable_preactive_width", "rf.pll_enable_preactive_width", "spare.0x8d"},
         none},
        {"frequency Map1", rfReceiver, 1, {"rf.map1.frequency"}, kDigits},
        {"frequency Map2", rfReceiver, 2, {"rf.map2.frequency"}, kDigits},
        {"frequency Map3", rfReceiver, 3, {"rf.map3.frequency"}, kDigits},
        {"data input polarity", rfReceiver, 4, {"rf.data_input"}, none},
        // One level for the three maps.
        {"RF enable level",
         rfReceiver,
         5,
         {"rf.map1.rf_enable_level", "rf.map2.rf_enable_level", "rf.map3.rf_enable_level"},
         none},
        {"RF enable preactive width", rfReceiver, 6, {"rf.rf_enable_preactive_width"}, none},
        {"PLL enable preactive width", rfReceiver, 7, {"rf.pll_enable_preactive_width", "spare.0x8d"}, none},
        {"number length", fourLine, 0, {"four_line.no_digits"}, none},
        {"BEL", fourLine, 1, {"four_line.bel"}, none},
        {"FF", fourLine, 2, {"four_line.ff"}, none},
        {"CR", fourLine, 3, {"four_line.cr"}, none},
        {"LF", fourLine, 4, {"four_line.lf"}, none},
    };
    for (int k = 1; k <= kPowerOnTextLength; ++k)
        f.push_back({"title character " + std::to_string(k),
                     powerOnTitle,
                     k,
                     {"title.text"},
                     {asciiKey('x'), makeKey(0, 0xE1), kKeyBackspace},
                     kOffPowerOnText + k - 1});
    return f;
}

struct FieldCheck {
    const FieldSettings* field;
    std::vector<ByteMask> allowed;  ///< the bits of all its settings
    std::vector<ByteMask> own;      ///< the bits of its own setting
    bool ownChanged = false;
};

std::vector<FieldCheck> checksOf(const std::vector<FieldSettings>& fields) {
    std::vector<FieldCheck> out;
    for (const FieldSettings& f : fields)
        out.push_back({&f, bitsOf(f.settings, f.onlyByte), bitsOf({f.settings.front()}, f.onlyByte)});
    return out;
}

/// Presses every value key and the field's extra keys on the field, each on `start`.
void stepField(TestApp& t, FieldCheck& c, const CodeplugImage& start, int image) {
    const FieldSettings& f = *c.field;
    const std::array<Key, 5> value = valueKeys();
    std::vector<Key> keys(value.begin(), value.end());
    keys.insert(keys.end(), f.keys.begin(), f.keys.end());
    for (Key key : keys) {
        SCOPED_TRACE("image " + std::to_string(image) + ", " + f.label + ", key " + std::to_string(key));
        t->working = start;
        t.press(screenLayout(f.screen)->hotKey);
        if (f.field >= 0 && f.field != t->focus.field) moveFocus(*t, static_cast<std::uint8_t>(f.field));
        const CodeplugImage before = t->working;
        t.press(key);
        EXPECT_EQ(changesOutside(before, t->working, c.allowed), "");
        if (f.screen == dealerSerial && f.field == 1 && key != kKeySpace) {
            EXPECT_EQ(changesOutside(before, t->working, c.own), "");
        }
        for (const ByteMask& m : c.own)
            if ((before[m.offset] ^ t->working[m.offset]) & m.mask) c.ownChanged = true;
        // The focused field, which typing may have moved on, still shows the focus.
        ASSERT_EQ(t->focus.screenId, f.screen);
        const FieldPlace& p = focusTable(f.screen)[t->focus.field];
        EXPECT_EQ(attrLetters(*t, t->focus.origin.row + p.row, t->focus.origin.col + p.col, p.cells),
                  std::string(static_cast<std::size_t>(p.cells), '*'));
    }
}

TEST(EditingScreens, EveryValueKeyChangesOnlyTheBitsOfTheImageToolsSettingsForItsField) {
    const std::vector<FieldSettings> forms = formFields();
    std::array<std::vector<FieldSettings>, 3> maps{mapFields(0), mapFields(1), mapFields(2)};
    std::vector<FieldCheck> formChecks = checksOf(forms);
    std::array<std::vector<FieldCheck>, 3> mapChecks{checksOf(maps[0]), checksOf(maps[1]), checksOf(maps[2])};
    std::mt19937 random(417);
    std::uniform_int_distribution<int> byte(0, 255);
    TestApp t;
    t.start();
    for (int image = 0; image < 100; ++image) {
        CodeplugImage start;
        for (auto& b : start.bytes) b = static_cast<std::uint8_t>(byte(random));
        for (FieldCheck& c : formChecks) stepField(t, c, start, image);
        // The three maps share their form and handlers: every third image tries one of them.
        if (image % 3 == 0)
            for (FieldCheck& c : mapChecks[static_cast<std::size_t>(image / 3 % 3)])
                stepField(t, c, start, image);
    }
    // A field that never changed its own setting would pass the test above for any setting.
    for (const auto* checks : {&formChecks, &mapChecks[0], &mapChecks[1], &mapChecks[2]})
        for (const FieldCheck& c : *checks) EXPECT_TRUE(c.ownChanged) << c.field->label;
}

}  // namespace
