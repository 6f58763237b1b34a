/*
 * Checks the window that Alt-F2 opens, which edits the baud rate, three map frequencies, two
 * signal levels and two enable widths of the working image. The baud code matters beyond its own
 * field: the width indices become milliseconds through it, and stepping the rate also replaces
 * both widths. The helpers write codes straight into the image before the window is opened, and
 * the tests then read back the painted text. After a key they compare the stored bits with an
 * earlier copy, so that bits sharing a byte with a field are seen to survive.
 */
#include "forms/rf_receiver_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "codeplug/codeplug_image.h"
#include "support/image_diff.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

constexpr Cell kRfReceiverCorner{4, 16};  // the window's top-left frame corner
constexpr int kTop = kRfReceiverCorner.row, kLeft = kRfReceiverCorner.col;
constexpr int kValueCol = kLeft + 17;
// Window rows of the values of the fields 0..7.
constexpr int kValueRow[] = {1, 3, 4, 5, 7, 9, 10, 13};

std::string shown(TestApp& t, int field, int width) {
    return utf8Row(*t, kTop + kValueRow[field], kValueCol, width);
}
std::string rateText(TestApp& t) {
    return shown(t, 0, 4);
}
std::string rfWidthText(TestApp& t) {
    // The number takes six cells here and seven for the PLL width below. The unit that follows it
    // is not read.
    return shown(t, 6, 6);
}
std::string pllWidthText(TestApp& t) {
    return shown(t, 7, 7);
}
std::string frequencyText(TestApp& t, int map) {
    // The seven digits count units of 100 Hz and equal 1000000 + N. The fixed "00Hz" behind them
    // is left out.
    return shown(t, 1 + map, 7);
}

void setBaudCode(App& app, int code) {
    // The code is the top three bits, 0 to 7. The five bits below are kept, so a test can preset
    // them.
    app.working[kOffBaudRate] = static_cast<std::uint8_t>((app.working[kOffBaudRate] & 0x1F) | code << 5);
}
void setRfIndex(App& app, int r) {
    app.working[kOffRfWidth] = static_cast<std::uint8_t>((app.working[kOffRfWidth] & 0x0F) | r << 4);
}
void setPllIndex(App& app, int p, int lowBits = 3) {
    // The index, 0 to 63, fills the upper six bits. Unlike the two setters above, this one
    // replaces the whole byte, so the caller picks the low two bits; the default 3 is what a width
    // step stores.
    app.working[kOffPllWidth] = static_cast<std::uint8_t>(p << 2 | lowBits);
}
int rfIndex(const App& app) {
    return app.working[kOffRfWidth] >> 4;
}
int pllIndex(const App& app) {
    return app.working[kOffPllWidth] >> 2;
}

TEST(RfReceiverScreen, PaintsTheTemplateWithTheValuesOfTheImage) {
    TestApp t;
    t.start();
    setBaudCode(*t, 0b010);
    // At 1200 bit/s RF index 1 gives 3 * 1000 / 1200 = 2.5 ms, and PLL index 3 gives 6 * 1000 /
    // 1200 = 5 ms.
    setRfIndex(*t, 1);
    setPllIndex(*t, 3);
    // N counts steps of 100 Hz above 100 MHz: 0 shows 100000000Hz, 1234567 shows 223456700Hz, and
    // the highest 22-bit value, 4194303, shows 519430300Hz.
    writeFrequencyN(t->working, 0, 0);
    writeFrequencyN(t->working, 1, kMaxFrequencyN);
    writeFrequencyN(t->working, 2, 1234567);
    t->working[0xD6] |= 0x80;
    // Bit 0x04 at this offset belongs to the block of Map1, whose level is the one shown. A set
    // bit means Low.
    t->working[0x14] |= 0x04;
    t.press(kKeyAltF2);
    static const char* const kText[] = {
        "╔═[A-F2]════════╤═══════════╗",  //
        "║  Baud Rate    │1200 bps   ║",  //
        "╟─────────┬─────┼───────────╢",  //
        "║Frequency│Map-1│100000000Hz║",  //
        "║         │Map-2│519430300Hz║",  //
        "║         │Map-3│223456700Hz║",  //
        "╟─────────┴─────┼───────────╢",  //
        "║  Data Input   │Reverse    ║",  //
        "╟───────────────┼───────────╢",  //
        "║   RF Enable   │Low        ║",  //
        "║Preactive Width│   2.5mSec ║",  //
        "╟───────────────┼───────────╢",  //
        "║  PLL Enable   │           ║",  //
        "║Preactive Width│      5mSec║",  //
        "╚═══════════════╧═══════════╝",
    };
    const std::string value = "F" + std::string(15, 'T') + "F" + std::string(11, 'V') + "FS";
    // The digit of the map label has the letter M, apart from the T of the rest of the label.
    const std::string map = "F" + std::string(9, 'T') + "FTTTTMF" + std::string(11, 'V') + "FS";
    const std::string line = std::string(29, 'F') + "S";
    const std::string kAttrs[] = {
        std::string(29, 'F'),
        "F" + std::string(15, 'T') + "F" + std::string(8, '*') + "VVVFS",
        line,
        map,
        map,
        map,
        line,
        value,
        line,
        value,
        value,
        line,
        value,
        value,
        line,
    };
    expectWindow(*t, kRfReceiverCorner, 29, kText, kAttrs);
}

TEST(RfReceiverScreen, ShowsTheWidthsOfTheExamples) {
    struct Case {
        int baudCode;
        int rf, pll;  // -1: not looked at
        const char* text;
    };
    // The RF width is (2 * index + 1) * 1000 / baud and the PLL width 2 * index * 1000 / baud, so
    // RF index 3 at 512 bit/s is 13.671875, shown as 13.672. RF index 15 and PLL index 0 have no
    // width and show "Error".
    static const Case kCases[] = {
        {0b001, 0, -1, "1.9531"},   {0b001, 3, -1, "13.672"},   {0b010, 1, -1, "   2.5"},
        {0b111, 13, -1, " 11.25"},  {0b001, -1, 1, "3.90625"},  {0b001, -1, 8, "  31.25"},
        {0b001, -1, 26, "101.563"}, {0b010, -1, 3, "      5"},  {0b111, -1, 63, "   52.5"},
        {0b001, 14, -1, "56.641"},  {0b010, 0, -1, "0.8333"},   {0b010, 14, -1, "24.167"},
        {0b111, 0, -1, "0.4167"},   {0b111, 14, -1, "12.083"},  {0b001, -1, 63, "246.094"},
        {0b010, -1, 1, "1.66667"},  {0b010, -1, 63, "    105"}, {0b111, -1, 1, "0.83333"},
        {0b001, 15, -1, "Error "},  {0b111, 15, -1, "Error "},  {0b001, -1, 0, "Error  "},
        {0b010, -1, 0, "Error  "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        TestApp t;
        t.start();
        setBaudCode(*t, c.baudCode);
        // Only the index under test is set. The other keeps its start-up value, and its text is
        // not compared.
        if (c.rf >= 0) setRfIndex(*t, c.rf);
        if (c.pll >= 0) setPllIndex(*t, c.pll);
        t.press(kKeyAltF2);
        EXPECT_EQ(c.rf >= 0 ? rfWidthText(t) : pllWidthText(t), c.text);
    }
}

/// The width text as the rounding rule gives it: right-aligned in W cells, as many decimals
/// as fit beside the integer part, half up, trailing zeros and then the point dropped.
std::string widthByRule(double ms, int w) {
    // Starts with one integer digit, the point and w - 2 decimals, then gives up a decimal at a
    // time until the text fits. For 13.671875 in 6 cells, four decimals give 13.6719, which is 7
    // long, and three give 13.672.
    for (int decimals = w - 2; decimals >= 0; --decimals) {
        long long unit = 1;
        for (int i = 0; i < decimals; ++i) unit *= 10;
        // Adding 0.5 before the floor rounds half up on a whole number of the smallest shown unit,
        // so no rounding is left to the text conversion.
        const auto scaled = static_cast<long long>(std::floor(ms * static_cast<double>(unit) + 0.5));
        std::string text = std::to_string(scaled / unit);
        if (decimals > 0) {
            std::string fraction = std::to_string(scaled % unit);
            // The remainder loses its leading zeros as a number: 2.05 with two decimals leaves 5,
            // which must become "05".
            fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
            text += "." + fraction;
        }
        if (text.size() > static_cast<std::size_t>(w)) continue;  // the integer part grew by rounding
        // Zeros go only after the length test, so they count towards the fit: 105 in 7 cells
        // passes as 105.000 and then shrinks to 105. Without decimals nothing is trimmed, or 100
        // would turn into 1.
        if (decimals > 0) {
            while (text.back() == '0') text.pop_back();
            if (text.back() == '.') text.pop_back();
        }
        return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
    }
    // Reached only when even the rounded integer part is wider than w.
    return "?";
}

TEST(RfReceiverScreen, EveryWidthTextFollowsTheRoundingRule) {
    static const struct {
        int code;
        double baud;
    } kRates[] = {{0b001, 512}, {0b010, 1200}, {0b111, 2400}};
    for (const auto& rate : kRates) {
        // Index 15 is left out here and index 0 in the PLL loop below, because both show "Error"
        // and the rule has no text for them.
        for (int r = 0; r < 15; ++r) {
            SCOPED_TRACE("baud " + std::to_string(rate.baud) + " RF index " + std::to_string(r));
            TestApp t;
            t.start();
            setBaudCode(*t, rate.code);
            setRfIndex(*t, r);
            t.press(kKeyAltF2);
            // The numerator is a whole number and the rate a double, so the division keeps its
            // fraction.
            EXPECT_EQ(rfWidthText(t), widthByRule((2 * r + 1) * 1000 / rate.baud, 6));
        }
        for (int p = 1; p < 64; ++p) {
            SCOPED_TRACE("baud " + std::to_string(rate.baud) + " PLL index " + std::to_string(p));
            TestApp t;
            t.start();
            setBaudCode(*t, rate.code);
            setPllIndex(*t, p);
            t.press(kKeyAltF2);
            EXPECT_EQ(pllWidthText(t), widthByRule(2 * p * 1000 / rate.baud, 7));
        }
    }
}

TEST(RfReceiverScreen, TheRateTextAndTheWidthTablesReadTheBaudCodeEachTheirWay) {
    struct Case {
        int code;
        const char* rate;
        const char* rfWidth;  // at RF index 0: which table
    };
    // The rate text follows the low two bits: 0 shows "Err.", 1 shows 512, 2 shows 1200 and 3
    // shows 2400. The width table follows the upper bits: a set top bit selects 2400, otherwise a
    // set middle bit selects 1200, otherwise 512. So code 0b101 reads " 512" but has the widths of
    // 2400.
    static const Case kCases[] = {
        {0b000, "Err.", "1.9531"}, {0b001, " 512", "1.9531"}, {0b010, "1200", "0.8333"},
        {0b011, "2400", "0.8333"}, {0b100, "Err.", "0.4167"}, {0b101, " 512", "0.4167"},
        {0b110, "1200", "0.4167"}, {0b111, "2400", "0.4167"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        TestApp t;
        t.start();
        setBaudCode(*t, c.code);
        setRfIndex(*t, 0);
        t.press(kKeyAltF2);
        EXPECT_EQ(rateText(t), c.rate);
        EXPECT_EQ(rfWidthText(t), c.rfWidth);
    }
}

TEST(RfReceiverScreen, BaudRateStepsStoreTheRateWithFreshWidths) {
    struct Case {
        int from;
        Key key;
        int to;
        const char* rate;
        int rf;
        const char* rfText;
        std::uint8_t pllByte;
        const char* pllText;
    };
    // Steps run through 0b001, 0b010 and 0b111 and wrap. An odd code steps from the rate of its
    // width table, not from its text: 0b011 reads 2400 but counts as 1200, so Ins gives 0b111 and
    // Del 0b001. Each rate brings its own widths; at 512 these are RF index 4, 9 * 1000 / 512 =
    // 17.578, and PLL byte 0x2B, index 10 with both low bits set, which gives 39.0625.
    static const Case kCases[] = {
        {0b001, kKeyIns, 0b010, "1200", 8, "14.167", 0x43, "26.6667"},
        {0b010, asciiKey('+'), 0b111, "2400", 14, "12.083", 0x7F, "25.8333"},
        {0b111, kKeySpace, 0b001, " 512", 4, "17.578", 0x2B, "39.0625"},
        {0b001, kKeyDel, 0b111, "2400", 14, "12.083", 0x7F, "25.8333"},
        {0b111, asciiKey('-'), 0b010, "1200", 8, "14.167", 0x43, "26.6667"},
        {0b010, kKeyDel, 0b001, " 512", 4, "17.578", 0x2B, "39.0625"},
        {0b000, kKeyIns, 0b010, "1200", 8, "14.167", 0x43, "26.6667"},
        {0b000, kKeyDel, 0b111, "2400", 14, "12.083", 0x7F, "25.8333"},
        {0b011, kKeyIns, 0b111, "2400", 14, "12.083", 0x7F, "25.8333"},
        {0b011, kKeyDel, 0b001, " 512", 4, "17.578", 0x2B, "39.0625"},
        {0b101, kKeyIns, 0b001, " 512", 4, "17.578", 0x2B, "39.0625"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        // The widths are replaced whatever they were; the low bits of 0x88 and 0x89 stay.
        for (std::uint8_t low : {0x00, 0x0F, 0x1A}) {
            TestApp t;
            t.start();
            t->working[kOffBaudRate] = low;
            // The RF index starts at 15, which has no width, so the new index cannot be a
            // leftover.
            t->working[kOffRfWidth] = static_cast<std::uint8_t>(0xF0 | (low & 0x0F));
            t->working[kOffPllWidth] = low;
            setBaudCode(*t, c.from);
            const CodeplugImage before = t->working;
            t.press({kKeyAltF2, c.key});
            EXPECT_EQ(t->working[kOffBaudRate] >> 5, c.to);
            EXPECT_EQ(rfIndex(*t), c.rf);
            EXPECT_EQ(t->working[kOffPllWidth], c.pllByte);
            EXPECT_EQ(changesOutside(before, t->working,
                                     {{kOffBaudRate, 0xE0}, {kOffRfWidth, 0xF0}, {kOffPllWidth, 0xFF}}),
                      "");
            EXPECT_EQ(rateText(t), c.rate);
            EXPECT_EQ(rfWidthText(t), c.rfText);
            EXPECT_EQ(pllWidthText(t), c.pllText);
        }
    }
}

TEST(RfReceiverScreen, FrequencyStepsWrapAndCarryThroughTheThreeBytes) {
    struct Case {
        const char* label;
        std::uint32_t from;
        Key key;
        std::uint32_t to;
        const char* shown;
    };
    // The 22 bits of N are spread over a whole first byte, a whole second byte and the upper six
    // bits of the third. The first byte therefore starts at bit 14, which is why 0x3FFF to 0x4000
    // tests the carry into it. Space steps other fields but is ignored on a frequency.
    static const Case kCases[] = {
        {"top steps up to the bottom", kMaxFrequencyN, kKeyIns, 0, "1000000"},
        {"bottom steps down to the top", 0, kKeyDel, kMaxFrequencyN, "5194303"},
        {"plus adds 100 Hz", 1234, asciiKey('+'), 1235, "1001235"},
        {"minus takes 100 Hz off", 1234, asciiKey('-'), 1233, "1001233"},
        {"carry into the first byte", 0x3FFF, kKeyIns, 0x4000, "1016384"},
        {"borrow from the first byte", 0x4000, kKeyDel, 0x3FFF, "1016383"},
        {"Space does nothing", 1234, kKeySpace, 1234, "1001234"},
        {"a letter does nothing", 1234, asciiKey('k'), 1234, "1001234"},
    };
    for (const Case& c : kCases) {
        for (int map = 0; map < 3; ++map) {
            SCOPED_TRACE(std::string(c.label) + " on Map" + std::to_string(map + 1));
            TestApp t;
            t.start();
            const int byte2 = kMapBlockOffsets[static_cast<std::size_t>(map)] + 2;
            // The low two bits of the third byte are not part of N. They are set here so that a
            // write that clears them would be seen.
            t->working[byte2] |= 3;
            writeFrequencyN(t->working, map, c.from);
            const CodeplugImage before = t->working;
            t.press(kKeyAltF2);
            // Map1 is field 1, so one more Down than the map index is needed.
            for (int i = 0; i <= map; ++i) t.press(kKeyDown);
            t.press(c.key);
            EXPECT_EQ(readFrequencyN(t->working, map), c.to);
            EXPECT_EQ(t->working[byte2] & 3, 3);
            EXPECT_EQ(
                changesOutside(before, t->working, {{byte2 - 2, 0xFF}, {byte2 - 1, 0xFF}, {byte2, 0xFC}}),
                "");
            EXPECT_EQ(frequencyText(t, map), c.shown);
            EXPECT_EQ(t->focus.field, 1 + map);
        }
    }
}

TEST(RfReceiverScreen, TypedDigitsShiftInAndStayWithinTheRange) {
    struct Case {
        const char* label;
        std::uint32_t from;
        const char* typed;
        const char* shown;
        std::uint32_t stored;
    };
    // A digit pushes the seven shown ones left and the first drops out. If the result is below
    // 1000000 or puts N above 4194303, the first digit becomes 1. From 1519431, typing 5 gives
    // 5194315, whose N of 4194315 is too large, so 1194315 stays.
    static const Case kCases[] = {
        {"a leading 0 becomes 1", 0, "2", "1000002", 2},
        {"seven digits leave that frequency", 0, "5194303", "5194303", kMaxFrequencyN},
        {"another frequency", 777, "1475250", "1475250", 475250},
        {"a first digit that puts N beyond 22 bits becomes 1", 519431, "5", "1194315", 194315},
        {"nines", 999999, "9", "1999999", 999999},
        {"just in range", 519430, "3", "5194303", kMaxFrequencyN},
        {"just out of range", 519430, "4", "1194304", 194304},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        TestApp t;
        t.start();
        t->working[0x5A + 2] |= 3;
        writeFrequencyN(t->working, 2, c.from);
        const CodeplugImage before = t->working;
        // Up from field 0 wraps to field 7, so five presses end on field 3.
        t.press({kKeyAltF2, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp});  // field 3, Map3
        ASSERT_EQ(t->focus.field, 3);
        // The 1 put in front of an unfinished number is pushed out again as more digits arrive:
        // the typed 5194303 passes through 1000005 and 1519430 and still ends as entered.
        t.type(c.typed);
        EXPECT_EQ(frequencyText(t, 2), c.shown);
        EXPECT_EQ(readFrequencyN(t->working, 2), c.stored);
        EXPECT_EQ(changesOutside(before, t->working, {{0x5A, 0xFF}, {0x5B, 0xFF}, {0x5C, 0xFC}}), "");
        // What the cells show is what a paint shows.
        t.press({kKeyCtrlF1, kKeyAltF2});
        EXPECT_EQ(frequencyText(t, 2), c.shown);
    }
}

TEST(RfReceiverScreen, DigitsComeFirstOnAFrequencyEvenWithTheScanCodeOfInsert) {
    TestApp t;
    t.start();
    writeFrequencyN(t->working, 0, 0);
    t.press({kKeyAltF2, kKeyDown});
    // If the scan code were looked at first, this key would step N from 0 to 1 instead of entering
    // a 7.
    t.press(makeKey(0x52, '7'));  // keypad 0 position with a digit
    EXPECT_EQ(readFrequencyN(t->working, 0), 7u);
}

TEST(RfReceiverScreen, WidthStepsStayWithinTheirValidIndices) {
    struct Case {
        const char* label;
        int field;  // 6 RF, 7 PLL
        int from;
        Key key;
        int to;
        const char* shown;  // at 512 bit/s
    };
    // Valid indices are 0 to 14 for RF and 1 to 63 for PLL. Forward wraps from the top to the
    // lowest valid index, but back stops there: RF 0 and PLL 1 stay. From the invalid RF 15 and
    // PLL 0, forward also gives the lowest index and back the highest, 14 and 63.
    static const Case kCases[] = {
        {"RF forward", 6, 3, kKeyIns, 4, "17.578"},
        {"RF 14 forward wraps to 0", 6, 14, asciiKey('+'), 0, "1.9531"},
        {"RF 15 forward goes to 0", 6, 15, kKeySpace, 0, "1.9531"},
        {"RF 0 back stays", 6, 0, kKeyDel, 0, "1.9531"},
        {"RF 15 back goes to 14", 6, 15, asciiKey('-'), 14, "56.641"},
        {"RF back", 6, 4, kKeyDel, 3, "13.672"},
        {"PLL forward", 7, 7, kKeyIns, 8, "  31.25"},
        {"PLL 63 forward wraps to 1", 7, 63, kKeyIns, 1, "3.90625"},
        {"PLL 0 forward goes to 1", 7, 0, kKeySpace, 1, "3.90625"},
        {"PLL 1 back stays", 7, 1, kKeyDel, 1, "3.90625"},
        {"PLL 0 back goes to 63", 7, 0, asciiKey('-'), 63, "246.094"},
        {"PLL back", 7, 27, kKeyDel, 26, "101.563"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        for (int lowBits : {0, 1, 2, 3}) {
            TestApp t;
            t.start();
            setBaudCode(*t, 0b001);
            // Multiplying by 5 repeats the two bits across the low nibble, giving 0x00, 0x05, 0x0A
            // and 0x0F, which an RF step must keep.
            t->working[kOffRfWidth] = static_cast<std::uint8_t>(lowBits * 5);
            if (c.field == 6)
                setRfIndex(*t, c.from);
            else
                setPllIndex(*t, c.from, lowBits);
            const CodeplugImage before = t->working;
            // Up from the baud rate wraps to the last field, the PLL width; one more Up reaches
            // the RF width.
            t.press({kKeyAltF2, kKeyUp});
            if (c.field == 6) t.press(kKeyUp);
            t.press(c.key);
            if (c.field == 6) {
                EXPECT_EQ(rfIndex(*t), c.to);
                EXPECT_EQ(rfWidthText(t), c.shown);
                EXPECT_EQ(changesOutside(before, t->working, {{kOffRfWidth, 0xF0}}), "");
            } else {
                EXPECT_EQ(pllIndex(*t), c.to);
                // A PLL step sets both low bits, even when the index stays at 1. That is why the
                // whole byte is allowed to change below, while an RF step may touch only its high
                // nibble.
                EXPECT_EQ(t->working[kOffPllWidth] & 3, 3);  // whatever they were
                EXPECT_EQ(pllWidthText(t), c.shown);
                EXPECT_EQ(changesOutside(before, t->working, {{kOffPllWidth, 0xFF}}), "");
            }
        }
    }
}

TEST(RfReceiverScreen, DataInputAndRfEnableLevelToggle) {
    for (Key key : valueKeys()) {
        SCOPED_TRACE(key);
        TestApp t;
        t.start();
        // Bit 0x80 is clear here and shows Normal. The first key makes it 0xDA, Reverse, and the
        // second must bring back the whole image.
        t->working[0xD6] = 0x5A;
        const CodeplugImage before = t->working;
        t.press({kKeyAltF2, kKeyDown, kKeyDown, kKeyDown, kKeyDown, key});
        EXPECT_EQ(t->working[0xD6], 0xDA);
        EXPECT_EQ(shown(t, 4, 8), "Reverse ");
        t.press(key);
        EXPECT_EQ(t->working, before);
        EXPECT_EQ(shown(t, 4, 8), "Normal  ");
    }
    struct Level {
        bool map1, map2, map3;
        // The state of the bit in all three maps after the key.
        bool after;
        const char* shownBefore;
        const char* shownAfter;
    };
    // The level shown and toggled is that of Map1, and the result is written to all three maps.
    // With the bits set, clear, set the window shows "Low", and one key clears all three, so maps
    // that differed agree afterwards.
    static const Level kLevels[] = {
        {true, false, true, false, "Low ", "High"},
        {false, true, true, true, "High", "Low "},
        {false, false, false, true, "High", "Low "},
        {true, true, true, false, "Low ", "High"},
    };
    for (const Level& l : kLevels) {
        SCOPED_TRACE(std::string(l.shownBefore) + (l.map2 ? " map2 low" : " map2 high"));
        TestApp t;
        t.start();
        const bool levels[] = {l.map1, l.map2, l.map3};
        for (int m = 0; m < 3; ++m) {
            auto& b = t->working[kMapBlockOffsets[static_cast<std::size_t>(m)] + 0x14];
            // A set bit 0x04 means Low. The other bits of the byte are kept, and the mask list
            // further down expects the same of the key.
            b = static_cast<std::uint8_t>(levels[m] ? (b | 4) : (b & ~4));
        }
        const CodeplugImage before = t->working;
        t.press(kKeyAltF2);
        for (int i = 0; i < 5; ++i) t.press(kKeyDown);
        EXPECT_EQ(shown(t, 5, 4), l.shownBefore);
        t.press(kKeyIns);
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ((t->working[kMapBlockOffsets[static_cast<std::size_t>(m)] + 0x14] & 4) != 0, l.after);
        // The three offsets are 0x14 into each map block, and only bit 0x04 of each may differ.
        EXPECT_EQ(changesOutside(before, t->working, {{0x14, 0x04}, {0x41, 0x04}, {0x6E, 0x04}}), "");
        EXPECT_EQ(shown(t, 5, 4), l.shownAfter);
    }
}

}  // namespace
