/*
 * Tests the comparison of two pager images, the verdict on one image and the printed listing of
 * its settings. The tests start from random bytes or from the default image, change known bytes or
 * settings, and check the names, values or text that come back. Random images bring in codes that
 * the screens would not write, while the default image gives results that can be spelled out
 * exactly.
 */
#include "settings/image_report.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codeplug/default_image.h"
#include "menus/menu_texts.h"
#include "settings/setting_table.h"
#include "settings/value_format.h"

namespace {

// The low eight bits of one draw fill each byte, the checksum byte included. The generator comes
// by reference, so that successive calls go on in its sequence and give different images.
CodeplugImage randomImage(std::mt19937& rng) {
    CodeplugImage img;
    for (auto& b : img.bytes) b = static_cast<std::uint8_t>(rng());
    return img;
}

// These kinds are changed as bytes at the setting's offset; the others go through a numeric code
// in the test below.
bool isByteRange(const Setting& s) {
    return s.kind == ValueKind::dealerNumber || s.kind == ValueKind::powerOnText ||
           s.kind == ValueKind::reservedBytes;
}

// Every setting changed alone, on random images: the difference names that setting and no
// other, also where the change alters other settings' texts (the baud rate the widths', the
// display mode the message type labels').
TEST(ImageDiff, OneChangedSettingIsTheOnlyDifference) {
    // The fixed seed repeats the same images on every run, so a failure can be reproduced.
    std::mt19937 rng(8);
    for (const Setting& s : settingTable()) {
        SCOPED_TRACE(s.name);
        for (int round = 0; round < 3; ++round) {
            const CodeplugImage a = randomImage(rng);
            CodeplugImage b = a;
            if (isByteRange(s)) {
                // The modulus keeps the byte inside the setting, and XOR with a value other than
                // zero is sure to change it: 0x20 becomes 0x61.
                b[s.offset + static_cast<int>(rng() % static_cast<unsigned>(s.length))] ^= 0x41;
            } else {
                const std::uint32_t code = settingCode(s, a);
                // Adds a step of 1 to the highest code, modulo the number of codes, so the result
                // is in range and never the old code. With a highest code of 3, code 2 and a draw
                // of 2 modulo 3, the step is 3 and the new code 5 % 4 = 1. The highest code must
                // be at least 1, or the draw is divided by zero.
                setSettingCode(s, b, (code + 1 + rng() % maxSettingCode(s)) % (maxSettingCode(s) + 1));
            }
            ASSERT_NE(a, b);
            const std::vector<SettingDifference> diffs = differences(a, b);
            ASSERT_EQ(diffs.size(), 1u);
            EXPECT_EQ(diffs[0].name, s.name);
            EXPECT_EQ(diffs[0].a, exportValue(s, a));
            EXPECT_EQ(diffs[0].b, exportValue(s, b));
            // Two different codes must also export as different texts, or the report would show a
            // change with equal values.
            EXPECT_NE(diffs[0].a, diffs[0].b);
        }
    }
}

TEST(ImageDiff, EqualImagesHaveNoDifference) {
    EXPECT_TRUE(differences(defaultImage(), defaultImage()).empty());
    EXPECT_EQ(diffText({}, "a", "b"), "The images hold the same settings.\n");
}

TEST(ImageDiff, TextNamesTheSettingWithBothValues) {
    CodeplugImage b = defaultImage();
    // Map and slot count from 0 here and from 1 in the name: 1, 2 is map2.a3.
    writeCapCodeAddress(b, 1, 2, 1234567);
    EXPECT_EQ(diffText(differences(defaultImage(), b), "old.eeprom", "new.eeprom"),
              "setting          old.eeprom  new.eeprom\n"
              "map2.a3.address  0000000     1234567\n");
}

TEST(ImageVerdict, NamesEveryBrokenConditionAndTheChecksum) {
    CodeplugImage img = defaultImage();
    EXPECT_TRUE(passesValidityAndChecksum(img));
    EXPECT_EQ(verdictText(img), "Validity test  passed\nChecksum       0x56, correct\n");

    img[0x8B] = 0xFE;
    // Index 2 is the third character, byte 0x8E + 2 = 0x90; the failure text counts characters
    // from 1.
    img[kOffPowerOnText + 2] = 0x9E;
    img[0x9C] = 0x00;
    img[0x9D] = 0x0B;  // 0x0B00, read low byte first
    const std::vector<std::string> failures = validityFailures(img);
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_NE(failures[0].find("byte 0x8B is 0xFE"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("character 3 (byte 0x90) is 0x9E"), std::string::npos) << failures[1];
    EXPECT_NE(failures[2].find("0x9C..0x9D (low byte first) is 0x0B00"), std::string::npos) << failures[2];
    EXPECT_FALSE(passesValidityAndChecksum(img));
    EXPECT_NE(verdictText(img).find("Checksum       WRONG: byte 0xFF holds 0x56, the image's checksum is "),
              std::string::npos);

    img = defaultImage();
    img[kOffChecksum] ^= 1;  // a checksum alone fails too
    EXPECT_TRUE(validityFailures(img).empty());
    EXPECT_FALSE(passesValidityAndChecksum(img));
}

// The groups carry the names of the Options menu's items, so that a dealer finds them there.
TEST(ImageShow, GroupsAreNamedAsTheOptionsMenuNamesTheScreens) {
    // Joins the cells into one string so that a title can be searched for in the whole menu.
    std::string menu;
    for (std::uint8_t c : kOptionsMenuText.cells) menu += static_cast<char>(c);
    for (int id = 0; id < 10; ++id) {
        if (id == 4) continue;  // the Dealer and Serial number window has no item
        const GroupInfo g = groupInfo(static_cast<SettingGroup>(id));
        SCOPED_TRACE(std::string(g.title));
        EXPECT_NE(menu.find(g.title), std::string::npos);
        EXPECT_FALSE(g.hotKey.empty());
    }
}

// The screens' own texts, also for the codes that the editor never writes.
TEST(ImageShow, ValuesAreTheScreensTexts) {
    struct Case {
        const char* label;
        void (*change)(CodeplugImage&);
        std::string expected;
    };
    static const Case kCases[] = {
        {"disabled cap code", [](CodeplugImage& i) { toggleCapCodeFlag(i, 0, 0); },
         "    Main DSB 0000008 DSB"},
        {"memobank, beep", [](CodeplugImage& i) { modeSetting(i, 0, 0, 0) = 0xA0; }, "  A-Mode Memobank    "},
        {"message type under display mode 9",
         [](CodeplugImage& i) {
             writeDisplayMode(i, 8);
             modeSetting(i, 2, 5, 3) = 0x0C;
         },
         "1.ASCII152  C.Digit144"},
        {"invalid message type", [](CodeplugImage& i) { modeSetting(i, 1, 0, 0) = 0x12; },
         "    Type 2.-Error--"},
        {"width at 512 bps",
         [](CodeplugImage& i) {
             // The rate code is in the top three bits: 0x20 >> 5 = 1, which is 512 bps.
             i[kOffBaudRate] = 0x20;
             // The top four bits hold 14, which is 29 periods: 29 * 1000 / 512 = 56.641 ms.
             i[kOffRfWidth] = 0xE4;
         },
         "RF Enable Preactive Width   56.641 mSec"},
        {"width index without text", [](CodeplugImage& i) { i[kOffRfWidth] = 0xF4; },
         "RF Enable Preactive Width   Error\n"},
        {"baud code of no rate", [](CodeplugImage& i) { i[kOffBaudRate] = 0x80; },
         "Baud Rate                   Err. bps (code 4, widths from the 2400 tables)"},
        {"invalid power-on type", [](CodeplugImage& i) { i[kOffPowerOnType] = 0x06; }, "6=INVALID TYPE"},
        {"number length disabled", [](CodeplugImage& i) { i[kOffFourLine] = 0x1C; }, " No.   Disable"},
        {"icon timing", [](CodeplugImage& i) { i[capCodeOffset(1, 1) + 2] |= 0x06; },
         "Map2-                  Delay 180 second"},
        {"key tone off", [](CodeplugImage& i) { i[kOffKeyTone] |= 1; },
         "Key-tone ON ?                            "
         "                                No\n"},
        {"delay", [](CodeplugImage& i) { i[kOffStandbyDelay] = 0xF0; }, "32 second"},
        {"frequency", [](CodeplugImage& i) { writeFrequencyN(i, 2, kMaxFrequencyN); },
         "Frequency Map-3             519.4303 MHz"},
        {"title glyphs", [](CodeplugImage& i) { i[kOffPowerOnText] = 0xE1; }, "\"ß RV417K PAGER\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        // A fresh default image for each case keeps one change from showing in the next.
        CodeplugImage img = defaultImage();
        c.change(img);
        const std::string text = showText(img);
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
}

}  // namespace
