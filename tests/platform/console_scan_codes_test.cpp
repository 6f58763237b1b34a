#include "platform/console_scan_codes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Key codes of the PC keyboard, as the console sends them in medium raw mode.
constexpr std::uint8_t kShift = 42, kCtrl = 29, kAlt = 56, kRightAlt = 100, kCapsLock = 58, kNumLock = 69;
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF10 = 68, kF12 = 88, kTab = 15, kA = 30, kQ = 16, kOne = 2;
constexpr std::uint8_t kGreyLeft = 105, kGreyDel = 111, kKeypad7 = 71, kKeypadEnter = 96, kEnter = 28;

std::uint8_t up(std::uint8_t code) {
    return static_cast<std::uint8_t>(code | 0x80);
}

// Presses the modifiers, strikes the key, lets everything go; gives the keys decoded.
std::vector<Key> chord(ConsoleScanCodes& codes, std::initializer_list<std::uint8_t> modifiers,
                       std::uint8_t key) {
    for (std::uint8_t m : modifiers) codes.feed(m);
    codes.feed(key);
    codes.feed(up(key));
    for (std::uint8_t m : modifiers) codes.feed(up(m));
    std::vector<Key> keys;
    for (Key k = 0; codes.next(&k);) keys.push_back(k);
    return keys;
}

struct ChordCase {
    std::string name;
    std::vector<std::uint8_t> modifiers;
    std::uint8_t key;
    Key expected;
};

class ConsoleChord : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ConsoleChord, GivesTheBiosKeyOfTheOriginalKeyboard) {
    const ChordCase& c = GetParam();
    ConsoleScanCodes codes;
    for (std::uint8_t m : c.modifiers) codes.feed(m);
    codes.feed(c.key);
    Key k = 0;
    ASSERT_TRUE(codes.next(&k));
    EXPECT_EQ(k, c.expected) << std::hex << k;
    EXPECT_FALSE(codes.next(&k));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleChord,
    ::testing::Values(
        // The keys the console's own table makes the same as the plain F-keys, or nothing.
        ChordCase{"F1", {}, kF1, kKeyF1}, ChordCase{"F10", {}, kF10, kKeyF10},
        ChordCase{"CtrlF2", {kCtrl}, kF2, kKeyCtrlF2}, ChordCase{"CtrlF10", {kCtrl}, kF10, kKeyCtrlF10},
        ChordCase{"AltF2", {kAlt}, kF2, kKeyAltF2}, ChordCase{"AltF10", {kAlt}, kF10, kKeyAltF10},
        ChordCase{"RightAltF2", {kRightAlt}, kF2, kKeyAltF2},
        ChordCase{"ShiftF1", {kShift}, kF1, kKeyShiftF1}, ChordCase{"ShiftF10", {kShift}, kF10, kKeyShiftF10},
        ChordCase{"AltBeforeCtrl", {kCtrl, kShift}, kF1, kKeyCtrlF1}, ChordCase{"F12", {}, kF12, 0x8600},
        ChordCase{"ShiftTab", {kShift}, kTab, 0x0F00}, ChordCase{"Tab", {}, kTab, kKeyTab},
        ChordCase{"Letter", {}, kA, 0x1E61}, ChordCase{"ShiftLetter", {kShift}, kA, 0x1E41},
        ChordCase{"CtrlLetter", {kCtrl}, kA, 0x1E01}, ChordCase{"AltLetter", {kAlt}, kA, 0x1E00},
        ChordCase{"AltDigit", {kAlt}, kOne, 0x7800}, ChordCase{"ShiftDigit", {kShift}, kOne, 0x0221},
        ChordCase{"GreyLeft", {}, kGreyLeft, kKeyLeft}, ChordCase{"CtrlGreyLeft", {kCtrl}, kGreyLeft, 0x7300},
        ChordCase{"GreyDel", {}, kGreyDel, kKeyDel}, ChordCase{"KeypadHome", {}, kKeypad7, kKeyHome},
        ChordCase{"KeypadEnter", {}, kKeypadEnter, kKeyEnter}, ChordCase{"Enter", {}, kEnter, kKeyEnter}),
    [](const auto& info) { return info.param.name; });

TEST(ConsoleScanCodes, CtrlAltFnSwitchesConsolesAndIsNoKey) {
    ConsoleScanCodes codes;
    EXPECT_TRUE(chord(codes, {kCtrl, kAlt}, kF2).empty());
    EXPECT_EQ(codes.takeConsoleSwitch(), 2);
    EXPECT_EQ(codes.takeConsoleSwitch(), 0);
    EXPECT_TRUE(chord(codes, {kCtrl, kRightAlt}, kF12).empty());
    EXPECT_EQ(codes.takeConsoleSwitch(), 12);
}

TEST(ConsoleScanCodes, AModifierLetGoNoLongerCounts) {
    ConsoleScanCodes codes;
    EXPECT_EQ(chord(codes, {kCtrl}, kF2), std::vector<Key>{kKeyCtrlF2});
    EXPECT_EQ(chord(codes, {}, kF2), std::vector<Key>{kKeyF2});
    // A held Shift repeats its press: one release still lets it go.
    codes.feed(kShift);
    codes.feed(kShift);
    codes.feed(up(kShift));
    EXPECT_EQ(chord(codes, {}, kF1), std::vector<Key>{kKeyF1});
}

TEST(ConsoleScanCodes, ResyncTakesTheHeldModifiersAndForgetsKeys) {
    ConsoleScanCodes codes;
    codes.feed(kShift);
    codes.feed(kF1);
    codes.resync(1 << 2);  // the console says: Ctrl held, Shift not
    Key k = 0;
    EXPECT_FALSE(codes.next(&k));
    EXPECT_EQ(chord(codes, {}, kF2), std::vector<Key>{kKeyCtrlF2});
    codes.feed(up(kCtrl));  // its release, seen now
    EXPECT_EQ(chord(codes, {}, kF2), std::vector<Key>{kKeyF2});
}

TEST(ConsoleScanCodes, LockKeysToggleLettersAndTheKeypad) {
    ConsoleScanCodes codes;
    chord(codes, {}, kCapsLock);
    EXPECT_EQ(chord(codes, {}, kA), std::vector<Key>{0x1E41});
    EXPECT_EQ(chord(codes, {}, kOne), std::vector<Key>{0x0231});  // digits stay digits
    chord(codes, {}, kNumLock);
    EXPECT_EQ(chord(codes, {}, kKeypad7), std::vector<Key>{0x4737});
    EXPECT_EQ(chord(codes, {kShift}, kKeypad7), std::vector<Key>{kKeyHome});
    EXPECT_EQ(chord(codes, {}, kGreyLeft), std::vector<Key>{kKeyLeft});  // the grey keys ignore it
}

TEST(ConsoleScanCodes, TheLayoutComesFromTheConsolesTable) {
    ConsoleKeymap map = usConsoleKeymap();
    // A German table: z and y change places; AltGr-q is @; e acute in Unicode on a key.
    map.symbols[0][21] = 0x0B00 | 'z';
    map.symbols[0][44] = 0x0B00 | 'y';
    map.symbols[2][kQ] = '@';
    map.symbols[0][40] = static_cast<std::uint16_t>(0xF000 ^ 0x00E9);
    ConsoleScanCodes codes(map);
    EXPECT_EQ(chord(codes, {}, 21), std::vector<Key>{makeKey(21, 'z')});
    EXPECT_EQ(chord(codes, {}, 44), std::vector<Key>{makeKey(44, 'y')});
    EXPECT_EQ(chord(codes, {kRightAlt}, kQ), std::vector<Key>{makeKey(kQ, '@')});
    EXPECT_EQ(chord(codes, {}, 40), std::vector<Key>{makeKey(40, 0x82)});  // é in CP437
    // Right Alt on a key where the layout has nothing is Alt.
    EXPECT_EQ(chord(codes, {kRightAlt}, kA), std::vector<Key>{0x1E00});
}

TEST(ConsoleScanCodes, KeyCodesAbove127AreSkippedWhole) {
    ConsoleScanCodes codes;
    // Key code 200 pressed: 0, then two bytes with bit 7 set; then F1.
    for (std::uint8_t b : {std::uint8_t{0}, std::uint8_t{0x81}, std::uint8_t{0xC8}, kF1}) codes.feed(b);
    Key k = 0;
    ASSERT_TRUE(codes.next(&k));
    EXPECT_EQ(k, kKeyF1);
    EXPECT_FALSE(codes.next(&k));
}

}  // namespace
