// The values of the settings as text: what show prints, what the text form writes and notes,
// how that text reads back, why a text is refused, and the widths that follow the baud rate.

#include "settings/value_format.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codeplug/default_image.h"
#include "codeplug/preactive_widths.h"
#include "settings/setting_table.h"

namespace {

// The name has to be in the table, because the pointer that findSetting returns is dereferenced
// straight away.
void setCode(CodeplugImage& image, std::string_view name, std::uint32_t code) {
    setSettingCode(*findSetting(name), image, code);
}

// Only the bytes of the text are written, with no padding and no end mark, so whatever stood
// behind a shorter text remains in the image.
void setText(CodeplugImage& image, int offset, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        image[offset + static_cast<int>(i)] = static_cast<std::uint8_t>(text[i]);
}

// Takes plain byte values, so that a case can place codes such as 0x01 or 0xE1 that are awkward to
// write in a string literal.
void setBytes(CodeplugImage& image, int offset, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) image[offset + static_cast<int>(i)] = bytes[i];
}

// The image with every bit of the setting flipped and all other bits as they are: the value
// differs, and whatever the value depends on (the baud rate, the display mode) stays.
CodeplugImage withSettingFlipped(const Setting& s, const CodeplugImage& image) {
    std::array<std::uint8_t, kImageSize> covered{};
    coveredBits(s, covered);
    CodeplugImage out = image;
    // A covered bit is 1 in the mask, and XOR inverts just those: with the mask 0x1F the byte 0x03
    // becomes 0x1C, and bits 7..5 keep their state.
    for (std::size_t i = 0; i < kImageSize; ++i) out.bytes[i] ^= covered[i];
    return out;
}

// Each kind of value on an image where it differs from the default: the screen's text, the
// text form's text and note, and the text form's text read back into the very same bits.
TEST(ValueFormat, EachKindShowsAndWritesItsValueAndReadsItBack) {
    struct Case {
        const char* name;
        // Changes a fresh default image. An empty body tests the default value itself, as for
        // title.display_type and spare.0x8d.
        void (*change)(CodeplugImage&);
        // The screen's text and the written text may differ: "105 mSec" is written as "105 ms".
        // Where the written text is a raw code or holds \x escapes, the note repeats what the
        // screen shows.
        std::string show, write, note;
    };
    // Codes do not all run the way their texts suggest. Code 0 is No for
    // icon.public_data_bank_icon, but code 1 is No for operation.key_tone. The standby delay is 2
    // * (code + 1) seconds, so code 0 gives 02 and code 15 gives 32, and display_mode shows its
    // code plus one.
    static const Case kCases[] = {
        {"map1.a1.enable", [](CodeplugImage& i) { setCode(i, "map1.a1.enable", 1); }, "DSB", "DSB", ""},
        {"map2.a3.address", [](CodeplugImage& i) { setCode(i, "map2.a3.address", 2'097'151); }, "2097151",
         "2097151", ""},
        {"map1.a1.address", [](CodeplugImage& i) { setCode(i, "map1.a1.address", 5); }, "0000005", "0000005",
         ""},
        {"map1.a1.mode_b.alerting_type",
         [](CodeplugImage& i) { setCode(i, "map1.a1.mode_b.alerting_type", 3); }, "Locked", "Locked", ""},
        {"map1.a1.mode_a.data_feature",
         [](CodeplugImage& i) { setCode(i, "map1.a1.mode_a.data_feature", 3); }, "Mute", "Mute", ""},
        {"map3.a6.mode_d.message_type",
         [](CodeplugImage& i) {
             // The label of a message type depends on the display mode as well as on its own code.
             // Code 9 reads 9.ASCII140 with this mode, while the default image takes 9.ASCII144
             // for the same code.
             writeDisplayMode(i, 15);
             setCode(i, "map3.a6.mode_d.message_type", 9);
         },
         "9.ASCII140", "9.ASCII140", ""},
        {"map1.a1.mode_a.message_type",
         [](CodeplugImage& i) { setCode(i, "map1.a1.mode_a.message_type", 2); }, "2.-Error--", "2.-Error--",
         ""},
        {"display_mode", [](CodeplugImage& i) { setCode(i, "display_mode", 15); }, "16", "16", ""},
        {"dealer_number",
         [](CodeplugImage& i) {
             // These seven bytes fill the whole field. The quote and the backslash are written
             // with a backslash before them, and 0x01 and 0xE1 as \x with two digits. Only the \x
             // form brings a note, since the title below with its escaped quotes has none.
             setBytes(i, kOffDealerNumber, {'A', '"', '\\', 0x01, 0xE1, ' ', '7'});
         },
         "A\"\\☺ß 7", R"("A\"\\\x01\xE1 7")", "shown as A\"\\☺ß 7"},
        {"serial_number", [](CodeplugImage& i) { setCode(i, "serial_number", 4'194'303); }, "4194303",
         "4194303", ""},
        {"icon.map2.trigger_timing", [](CodeplugImage& i) { setCode(i, "icon.map2.trigger_timing", 3); },
         "Delay 180 second", "Delay 180 second", ""},
        {"icon.public_data_bank_icon", [](CodeplugImage& i) { setCode(i, "icon.public_data_bank_icon", 0); },
         "No", "No", ""},
        {"operation.key_tone", [](CodeplugImage& i) { setCode(i, "operation.key_tone", 1); }, "No", "No", ""},
        {"icon.paging_source_tone_timing",
         [](CodeplugImage& i) { setCode(i, "icon.paging_source_tone_timing", 5); }, "Delay 1.5 second",
         "Delay 1.5 second", ""},
        {"operation.standby_delay", [](CodeplugImage& i) { setCode(i, "operation.standby_delay", 0); },
         "02 second", "02 second", ""},
        {"operation.standby_delay", [](CodeplugImage& i) { setCode(i, "operation.standby_delay", 15); },
         "32 second", "32 second", ""},
        {"title.display_type", [](CodeplugImage&) {}, "\" User set\"", "User set", ""},
        {"title.display_type", [](CodeplugImage& i) { setCode(i, "title.display_type", 3); },
         "3=HAPPY HOLIDAYS", "3=HAPPY HOLIDAYS", ""},
        {"title.text", [](CodeplugImage& i) { setText(i, kOffPowerOnText, "Say \"hi\" \\ #12"); },
         "Say \"hi\" \\ #12", R"("Say \"hi\" \\ #12")", ""},
        {"title.text",
         [](CodeplugImage& i) {
             // Two of the title's 14 characters are replaced and the other twelve, "RV417K PAGER",
             // remain from the default image. 0x7F has a glyph on the screen, but like 0xE1 it is
             // written as an escape.
             setBytes(i, kOffPowerOnText, {0xE1, 0x7F});
         },
         "ß⌂RV417K PAGER", R"("\xE1\x7FRV417K PAGER")", "shown as ß⌂RV417K PAGER"},
        {"rf.baud_rate", [](CodeplugImage& i) { setCode(i, "rf.baud_rate", 7); }, "2400 bps", "2400", ""},
        {"rf.baud_rate", [](CodeplugImage& i) { setCode(i, "rf.baud_rate", 4); },
         "Err. bps (code 4, widths from the 2400 tables)", "code 4",
         "shown as Err. bps (code 4, widths from the 2400 tables)"},
        {"rf.baud_rate", [](CodeplugImage& i) { setCode(i, "rf.baud_rate", 3); },
         "2400 bps (code 3, widths from the 1200 tables)", "code 3",
         "shown as 2400 bps (code 3, widths from the 1200 tables)"},
        {"rf.map1.frequency", [](CodeplugImage& i) { setCode(i, "rf.map1.frequency", 0); }, "100.0000 MHz",
         "100.0000 MHz", ""},
        {"rf.map3.frequency", [](CodeplugImage& i) { setCode(i, "rf.map3.frequency", kMaxFrequencyN); },
         "519.4303 MHz", "519.4303 MHz", ""},
        {"rf.data_input", [](CodeplugImage& i) { setCode(i, "rf.data_input", 1); }, "Reverse", "Reverse", ""},
        {"rf.map2.rf_enable_level", [](CodeplugImage& i) { setCode(i, "rf.map2.rf_enable_level", 1); }, "Low",
         "Low", ""},
        {"rf.rf_enable_preactive_width",
         [](CodeplugImage& i) { setCode(i, "rf.rf_enable_preactive_width", 0); }, "0.8333 mSec", "0.8333 ms",
         ""},
        {"rf.rf_enable_preactive_width",
         [](CodeplugImage& i) { setCode(i, "rf.rf_enable_preactive_width", 15); }, "Error", "code 15",
         "shown as Error"},
        {"rf.rf_enable_preactive_width",
         [](CodeplugImage& i) {
             // The same width code means another time at each baud rate. RF width code n stands
             // for 2n + 1 bit periods, so code 14 is 29 periods: 29 / 512 s = 56.641 ms here, but
             // 29 / 1200 s = 24.167 ms at the default rate.
             setCode(i, "rf.baud_rate", 1);
             setCode(i, "rf.rf_enable_preactive_width", 14);
         },
         "56.641 mSec", "56.641 ms", ""},
        {"rf.pll_enable_preactive_width",
         [](CodeplugImage& i) { setCode(i, "rf.pll_enable_preactive_width", 63); }, "105 mSec", "105 ms", ""},
        {"rf.pll_enable_preactive_width",
         [](CodeplugImage& i) { setCode(i, "rf.pll_enable_preactive_width", 0); }, "Error", "code 0",
         "shown as Error"},
        {"rf.pll_enable_preactive_width",
         [](CodeplugImage& i) {
             // PLL width code n stands for 2n bit periods: code 1 at 2400 bps is 2 / 2400 s =
             // 0.83333 ms, and code 63 at the default 1200 bps is 126 / 1200 s = 105 ms. Code 0
             // would be no periods at all and reads as Error.
             setCode(i, "rf.baud_rate", 7);
             setCode(i, "rf.pll_enable_preactive_width", 1);
         },
         "0.83333 mSec", "0.83333 ms", ""},
        {"four_line.no_digits", [](CodeplugImage& i) { setCode(i, "four_line.no_digits", 0); }, "2 digit",
         "2 digit", ""},
        // Codes 4..7 all read Disable on the screen: the first is named, the others are codes.
        {"four_line.no_digits", [](CodeplugImage& i) { setCode(i, "four_line.no_digits", 4); }, "Disable",
         "Disable", ""},
        {"four_line.no_digits", [](CodeplugImage& i) { setCode(i, "four_line.no_digits", 7); }, "Disable",
         "code 7", "shown as Disable"},
        {"four_line.bel", [](CodeplugImage& i) { setCode(i, "four_line.bel", 1); }, "Disable", "Disable", ""},
        {"four_line.lf", [](CodeplugImage& i) { setCode(i, "four_line.lf", 1); }, "No Check", "No Check", ""},
        {"spare.0x88", [](CodeplugImage& i) { setCode(i, "spare.0x88", 0x1F); }, "0x1F", "0x1F",
         "bits 4..0; the validity test wants them 0"},
        {"spare.0x89", [](CodeplugImage& i) { setCode(i, "spare.0x89", 0x04); }, "0x04", "0x04",
         "bits 3..0; the validity test wants bit 2 set, bit 0 clear"},
        {"spare.0x8d", [](CodeplugImage&) {}, "0x03", "0x03", "bits 1..0; the validity test wants them set"},
        {"spare.0xce", [](CodeplugImage& i) { i[0xCE] = 0xEF; }, "0xEF", "0xEF", "bits 7..5, 3..0"},
        {"spare.0x14", [](CodeplugImage& i) { i[0x14] = 0xFF; }, "0x02", "0x02", "bit 1"},
        {"reserved.0xd3",
         [](CodeplugImage& i) {
             // Both bytes belong to one setting, and its text lists them in the order of their
             // offsets, separated by a blank and without prefixes.
             setBytes(i, 0xD3, {0xAB, 0x01});
         },
         "AB 01", "AB 01", ""},
        {"checksum", [](CodeplugImage&) {}, "0x56", "0x56", "correct"},
        {"checksum", [](CodeplugImage& i) { i[kOffChecksum] = 0x57; }, "0x57", "0x57",
         "does not match the image, whose checksum is 0x56"},
    };
    // There is one bit for each kind up to ValueKind::checksum, so the size relies on checksum
    // being the last of the enumeration. A new kind placed before it makes the check after the
    // loop fail until a case uses it.
    std::bitset<static_cast<std::size_t>(ValueKind::checksum) + 1> kindsSeen;
    for (const Case& c : kCases) {
        const Setting* s = findSetting(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        // Each case starts from its own default image, so a baud rate or display mode that one
        // case sets does not reach the next.
        CodeplugImage image = defaultImage();
        c.change(image);
        SCOPED_TRACE(std::string(c.name) + " = " + c.write);
        kindsSeen.set(static_cast<std::size_t>(s->kind));
        EXPECT_EQ(showValue(*s, image), c.show);
        EXPECT_EQ(exportValue(*s, image), c.write);
        // The note is worked out from the whole image, not from the setting's bits alone: for the
        // checksum it compares the stored byte with the one computed from the image, so 0x56 is
        // noted as correct and 0x57 as not matching.
        EXPECT_EQ(exportNote(*s, image), c.note);

        // With the setting's bits inverted beforehand, parseValue has to write each of them to get
        // back to the image. A bit it leaves out, or one it changes elsewhere, breaks the
        // comparison below.
        CodeplugImage back = withSettingFlipped(*s, image);
        std::string why;
        ASSERT_TRUE(parseValue(*s, c.write, back, &why)) << why;
        EXPECT_EQ(back, image);
    }
    EXPECT_TRUE(kindsSeen.all()) << "kinds without a case: " << ~kindsSeen;
}

// The values that the screens' own texts give, landing in their bits and no others.
TEST(ValueFormat, ParsedValuesLandInTheirBitsAlone) {
    struct Case {
        const char* label;
        std::string name, text;
        // Names one byte that the value reaches, even if the value spans several. The offset of
        // map3.a6.mode_d is built from steps: 0x5A for the map, 0x15 for the first mode byte, 5 *
        // 4 = 20 for a6 and 3 for mode_d, together 0x86.
        int offset;
        // The expected bits are given in their place in the byte, not shifted down: baud code 3
        // under the mask 0xE0 is 3 << 5 = 0x60, and Disable, code 4, under 0x1C is 4 << 2 = 0x10.
        std::uint8_t mask, expected;
    };
    // Some texts sit on the edge between two readings. In "\xA1BC" the escape takes exactly two
    // digits, so B and C are characters although they are hexadecimal digits too. "HI" leaves the
    // third title byte as a space, since a short title is padded. Display mode 9 is code 8, and
    // the mask 0x40 picks the one bit of byte 0xCF that belongs to it.
    static const Case kCases[] = {
        {"alerting type", "map1.a1.mode_b.alerting_type", "Locked", 0x15 + 1, 0xC0, 0xC0},
        {"message type by label", "map3.a6.mode_d.message_type", "9.ASCII144", 0x5A + 0x15 + 20 + 3, 0x0F,
         0x09},
        {"message type by digit", "map3.a6.mode_d.message_type", "C", 0x5A + 0x15 + 20 + 3, 0x0F, 0x0C},
        {"message type in any case", "map3.a6.mode_d.message_type", "c.digit144", 0x5A + 0x15 + 20 + 3, 0x0F,
         0x0C},
        {"display mode", "display_mode", "9", 0xCF, 0x40, 0x40},
        {"display mode as show prints it", "display_mode", "9 (any lengths)", 0xCF, 0x40, 0x40},
        {"frequency", "rf.map1.frequency", "519.4303 MHz", 0x00, 0xFF, 0xFF},
        {"frequency without its unit", "rf.map1.frequency", "100", 0x02, 0xFC, 0x00},
        {"raw code", "rf.baud_rate", "code 3", 0x88, 0xE0, 0x60},
        {"raw code in any case", "map1.a1.enable", "CODE 1", 0x05, 0x01, 0x01},
        {"baud rate as show prints it", "rf.baud_rate", "2400 BPS", 0x88, 0xE0, 0xE0},
        {"delay", "operation.standby_delay", "32 second", 0xC4, 0xF0, 0xF0},
        {"delay in seconds", "operation.standby_delay", "2 s", 0xC4, 0xF0, 0x00},
        {"inverted answer", "operation.key_tone", "No", 0xD8, 0x01, 0x01},
        {"short title padded", "title.text", "\"HI\"", 0x8E + 2, 0xFF, 0x20},
        {"title escape", "title.text", "\"\\xA1BC\"", 0x8E, 0xFF, 0xA1},
        {"dealer number", "dealer_number", "\"ACME-01\"", 0xF4, 0xFF, 'A'},
        {"number length", "four_line.no_digits", "Disable", 0xCC, 0x1C, 0x10},
        {"spare bits without their prefix", "spare.0x88", "1f", 0x88, 0x1F, 0x1F},
        {"reserved bytes with and without prefix", "reserved.0xd3", "0xab 0X1", 0xD4, 0xFF, 0x01},
        {"checksum", "checksum", "0x3e", 0xFF, 0xFF, 0x3E},
        {"width as the screen writes it", "rf.pll_enable_preactive_width", "105 mSec", 0x8D, 0xFC, 63 << 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const Setting* s = findSetting(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        CodeplugImage image = defaultImage();
        const CodeplugImage before = image;
        std::string why;
        ASSERT_TRUE(parseValue(*s, c.text, image, &why)) << why;
        EXPECT_EQ(image[c.offset] & c.mask, c.expected);
        std::array<std::uint8_t, kImageSize> covered{};
        coveredBits(*s, covered);
        // Clearing the covered bits on both sides leaves those of the other settings. So
        // parseValue on a baud rate changes neither the stored widths nor the checksum; resetting
        // the widths is a separate step, done by resetPreactiveWidth.
        for (std::size_t i = 0; i < kImageSize; ++i)
            EXPECT_EQ(image.bytes[i] & ~covered[i], before.bytes[i] & ~covered[i]) << "byte " << i;
    }
}

// Every refusal names what the setting takes, and leaves the image as it was.
TEST(ValueFormat, RefusedTextsSayWhyAndLeaveTheImageAlone) {
    // The default image is at 1200 bps, so this is the table that the refusal lists. It holds 15
    // widths, for codes 0 to 14. Code 15 has no width and can only be given as a raw code. The
    // refused 17.578 ms is 9 / 512 s, a time that fits 512 bps but not this rate.
    const std::string rfWidths1200 =
        "expected one of the widths of the 1200 bps table (the baud rate line chooses it): 0.8333 ms, "
        "2.5 ms, 4.1667 ms, 5.8333 ms, 7.5 ms, 9.1667 ms, 10.833 ms, 12.5 ms, 14.167 ms, 15.833 ms, "
        "17.5 ms, 19.167 ms, 20.833 ms, 22.5 ms, 24.167 ms; or code 0..15";
    // The number fields check length before size: "00000001" is refused for its eight digits
    // although its value would fit, while 2097152 has seven digits and fails on the limit of
    // 2097151, which is 2^21 - 1. A message type may be its digit alone, but a label has to match
    // in full, so "0.Digit999" is refused in spite of its valid digit.
    const struct {
        const char* name;
        const char* text;
        // Frequency codes count steps of 0.0001 MHz up from 100 MHz, and the largest, 4194303,
        // gives 519.4303 MHz. The text 4294967.2959 comes to 42949672959 such steps, more than 32
        // bits hold, and it still has to be refused as out of range instead of wrapping to some
        // smaller number.
        std::string why;
    } kCases[] = {
        {"map1.a1.enable", "ON", "expected one of: ENB, DSB; or code 0..1"},
        {"map1.a1.address", "2097152", "2097152 is above 2097151, the largest number the field holds"},
        {"serial_number", "4194304", "4194304 is above 4194303, the largest number the field holds"},
        {"map1.a1.address", "12a", "expected a number of one to seven digits"},
        {"map1.a1.address", "00000001", "expected a number of one to seven digits"},
        {"map1.a1.address", "", "expected a number of one to seven digits"},
        {"map1.a1.mode_a.alerting_type", "code 4",
         "expected one of: Personal, Public, Memobank, Locked; or code 0..3"},
        {"map1.a1.mode_a.alerting_type", "Lock",
         "expected one of: Personal, Public, Memobank, Locked; or code 0..3"},
        {"map1.a1.mode_a.message_type", "0.Digit999",
         "expected a message type: its hexadecimal digit 0..F, or its label such as 0.Digit152"},
        {"map1.a1.mode_a.message_type", "G",
         "expected a message type: its hexadecimal digit 0..F, or its label such as 0.Digit152"},
        {"display_mode", "0", "expected a display mode from 1 to 16"},
        {"display_mode", "17", "expected a display mode from 1 to 16"},
        {"rf.map2.frequency", "99.9999 MHz", "the frequency must lie from 100.0000 to 519.4303 MHz"},
        {"rf.map2.frequency", "519.4304 MHz", "the frequency must lie from 100.0000 to 519.4303 MHz"},
        {"rf.map2.frequency", "4294967.2959", "the frequency must lie from 100.0000 to 519.4303 MHz"},
        {"rf.map2.frequency", "150.12345",
         "expected a frequency in MHz with up to four decimals, e.g. 152.8400 MHz"},
        {"rf.rf_enable_preactive_width", "17.578 ms", rfWidths1200},
        {"operation.standby_delay", "7 second", "expected an even number of seconds from 02 to 32"},
        {"operation.standby_delay", "0", "expected an even number of seconds from 02 to 32"},
        {"operation.standby_delay", "34", "expected an even number of seconds from 02 to 32"},
        {"title.display_type", "INVALID",
         "expected one of: User set, 1=VOICE MESSAGE, 2=RAINY DAY !!!, 3=HAPPY HOLIDAYS, 4=HAPPY BIRTHDAY, "
         "5=INVALID TYPE, 6=INVALID TYPE, 7=INVALID TYPE; or code 0..7"},
        {"title.text", "\"123456789012345\"", "holds 15 characters; at most 14 fit"},
        {"dealer_number", "\"12345678\"", "holds 8 characters; at most 7 fit"},
        {"title.text", "HELLO", "the value must be written in double quotes"},
        {"rf.baud_rate", "600", "expected one of: 512, 1200, 2400; or code 0..7"},
        {"rf.baud_rate", "code 8", "expected one of: 512, 1200, 2400; or code 0..7"},
        {"spare.0x88", "0x20",
         "0x20 sets bits that other settings hold; only bits 4..0 (mask 0x1F) belong here"},
        {"spare.0xcf", "0x40",
         "0x40 sets bits that other settings hold; only bits 7, 5..0 (mask 0xBF) belong here"},
        {"spare.0x14", "0x01", "0x01 sets bits that other settings hold; only bit 1 (mask 0x02) belong here"},
        {"spare.0x88", "0x123", "expected a hexadecimal byte such as 0x00"},
        {"reserved.0xd3", "00", "expected 2 hexadecimal bytes, found 1"},
        {"reserved.0xd3", "AB CD EF", "expected 2 hexadecimal bytes, found 3"},
        {"reserved.0xd3", "AB  zz", "\"zz\" is no hexadecimal byte"},
        {"checksum", "zz", "expected a hexadecimal byte such as 0x3E, or auto"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        const Setting* s = findSetting(c.name);
        ASSERT_NE(s, nullptr);
        CodeplugImage image = defaultImage();
        image[0] = 0x5A;  // any value: it must survive the refusal
        const CodeplugImage before = image;
        std::string why;
        EXPECT_FALSE(parseValue(*s, c.text, image, &why));
        // The whole text is compared, so any change to the wording of a refusal, or to the names a
        // setting offers, has to be made in the table above as well.
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(image, before);
    }
}

// A width typed with fewer decimals than the screen shows is the one entry of the baud rate's
// table that rounds to it; a text that two entries, or none, or only the error code round to
// is refused.
TEST(ValueFormat, AWidthTypedWithFewerDecimalsIsTheOneEntryThatRoundsToIt) {
    // The typed text is compared with the exact width, not with the screen's rounded one. 9.1667
    // ms is really 11 / 1200 s = 9.16666... ms, so the longer 9.16667 is taken, while 9.1666 only
    // cuts the digits off and is refused. 25.833 ms is 31 / 1200 s, which code 15 would give by
    // the rule of the other codes, but that code is the error code.
    static const struct {
        std::uint32_t baudCode;
        const char* name;
        const char* text;
        const char* width;  ///< the width written back; nullptr for a refusal
    } kCases[] = {
        {2, "rf.rf_enable_preactive_width", "9.167", "9.1667 ms"},
        {2, "rf.rf_enable_preactive_width", "9.2 mSec", "9.1667 ms"},
        {2, "rf.rf_enable_preactive_width", "9 ms", "9.1667 ms"},
        {2, "rf.rf_enable_preactive_width", "9.16667 ms", "9.1667 ms"},
        {2, "rf.rf_enable_preactive_width", "24.17", "24.167 ms"},
        {2, "rf.rf_enable_preactive_width", "9.1666 ms", nullptr},  // no rounding of 9.16666...
        {2, "rf.rf_enable_preactive_width", "10 ms", nullptr},      // between 9.1667 and 10.833
        {2, "rf.rf_enable_preactive_width", "25.833 ms", nullptr},
        {2, "rf.rf_enable_preactive_width", "2 ms",
         nullptr},  // 2.5 rounds up to 3  // the periods of the error code
        {7, "rf.rf_enable_preactive_width", "4.58 ms", "4.5833 ms"},
        {7, "rf.rf_enable_preactive_width", "5 ms", nullptr},  // 4.5833 and 5.4167 both round to 5
        {1, "rf.rf_enable_preactive_width", "56.64 ms", "56.641 ms"},
        {1, "rf.rf_enable_preactive_width", "57 ms", "56.641 ms"},
        {1, "rf.pll_enable_preactive_width", "101.56", "101.563 ms"},
        {7, "rf.pll_enable_preactive_width", "0.8", "0.83333 ms"},
        {7, "rf.pll_enable_preactive_width", "0", nullptr},  // the error code's no periods
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text + " at baud code " + std::to_string(c.baudCode));
        const Setting& s = *findSetting(c.name);
        CodeplugImage image = defaultImage();
        // The baud rate has to be in the image before the text is parsed, because it chooses the
        // table in which the width is looked up.
        setCode(image, "rf.baud_rate", c.baudCode);
        setSettingCode(s, image, 10);  // no width the cases give
        const CodeplugImage before = image;
        std::string why;
        EXPECT_EQ(parseValue(s, c.text, image, &why), c.width != nullptr) << why;
        // An accepted width is read back through exportValue, which shows the table's own spelling
        // and not the typed one: "57 ms" comes back as "56.641 ms".
        if (c.width)
            EXPECT_EQ(exportValue(s, image), c.width);
        else
            EXPECT_EQ(image, before);
    }
}

// The widths a baud rate change stores follow the width table that the image's baud rate
// byte chooses, also for the codes of no rate; the PLL width gets its fixed bits.
TEST(ValueFormat, AResetWidthIsTheOneTheScreenStoresWithTheBaudRate) {
    // Tables 0, 1 and 2 belong to 512, 1200 and 2400 bps. The screen's text for a code does not
    // tell its table: code 3 reads 2400 bps but takes the widths of 1200, and code 4 reads Err.
    // but takes those of 2400.
    static const struct {
        std::uint32_t baudCode;
        std::size_t table;
    } kCases[] = {{1, 0}, {2, 1}, {7, 2}, {0, 0}, {3, 1}, {4, 2}};
    const Setting& rf = *findSetting("rf.rf_enable_preactive_width");
    const Setting& pll = *findSetting("rf.pll_enable_preactive_width");
    for (const auto& c : kCases) {
        SCOPED_TRACE("baud code " + std::to_string(c.baudCode));
        CodeplugImage image = defaultImage();
        setCode(image, "rf.baud_rate", c.baudCode);
        image[kOffRfWidth] = 0xF5;  // the error code, and spare bits that must stay
        // Zero is the error code of the PLL width and also clears the bits beside it, so the reset
        // has to write the fixed bits too and can't rely on finding them set.
        image[kOffPllWidth] = 0x00;
        // The copy is made after both bytes are overwritten, so the spare bits of 0xF5 are part of
        // what is expected and a reset that writes the whole RF byte fails.
        CodeplugImage expected = image;
        // The expected fields are written straight from the baud rate's table, without the
        // settings' own code, so that the two ways check each other.
        writeField(expected, kRfWidthField, preactiveWidthsOf(c.table).rf);
        writeField(expected, kPllWidthField, preactiveWidthsOf(c.table).pll);
        writeField(expected, kPllFixedField, kPllFixedCode);
        // The resets are given no rate and read it from the image, so a caller has to store the
        // new baud rate before it calls them.
        resetPreactiveWidth(rf, image);
        resetPreactiveWidth(pll, image);
        EXPECT_EQ(image, expected);
    }
}

TEST(ValueFormat, OnlyThePreactiveWidthsAreResetWithTheBaudRate) {
    for (const Setting& s : settingTable()) {
        SCOPED_TRACE(s.name);
        const bool width =
            s.name == "rf.rf_enable_preactive_width" || s.name == "rf.pll_enable_preactive_width";
        // The two names above are the full list, so another setting that becomes a preactive width
        // has to be added there and given its own check of the reset.
        EXPECT_EQ(isPreactiveWidth(s), width);
        if (width) continue;
        CodeplugImage image = defaultImage();
        // The RF width is moved to the error code because the default could already equal the
        // width a reset would store, and a stray write would then go unseen.
        image[kOffRfWidth] = 0xF5;
        const CodeplugImage before = image;
        // For any other setting the call is allowed and does nothing, so a caller may go through
        // the whole table without asking isPreactiveWidth first.
        resetPreactiveWidth(s, image);
        EXPECT_EQ(image, before);
    }
}

}  // namespace
