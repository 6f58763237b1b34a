#pragma once
// The value texts of the settings, as the editing screens write them, by the bits of the image
// that choose them: one home for the screens and for the image tool, which names the values by
// these texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codeplug/codeplug_fields.h"
#include "codeplug/codeplug_image.h"
#include "codeplug/preactive_widths.h"
#include "screen/text_block.h"

/// The text of a value: the row of the table that the field's bits choose.
template <typename Table>
const auto& textOf(const Table& table, const CodeplugImage& image, const BitField& field) {
    return table[static_cast<std::size_t>(readField(image, field))];
}

// ---- Cap code maps ----
/// A cap code's disable flag, by bit 0 of its third byte.
inline constexpr std::array<std::string_view, 2> kFlagTexts{"ENB", "DSB"};
// The alerting type and the data feature, 8 characters each, by the value of their two bits.
inline constexpr auto kAlertingTypeTexts = textBlock<8>("Personal", "Public", "Memobank", "Locked");
inline constexpr auto kDataFeatureTexts = textBlock<8>("User Set", "Standard", "Beep", "Mute");
constexpr int kValueTextWidth = 8;

/// The answer of a yes/no field, by the value of its bit as the screen reads it.
inline constexpr std::array kAnswerTexts{cp437Row<4>("No"), cp437Row<4>("Yes")};

// ---- Icon display setup ----
/// Reception icon trigger timing, by the two auxiliary bits of slot A2.
inline constexpr std::array kIconTimingTexts{cp437Row<16>("    No Delay    "),
                                             cp437Row<16>("Delay 30 second"), cp437Row<16>("Delay 60 second"),
                                             cp437Row<16>("Delay 180 second")};
/// Paging source tone display timing, by bits 3..1 of byte 0xC5.
inline constexpr std::array kToneTimingTexts{
    cp437Row<17>("Delay 0.25 second"), cp437Row<17>("Delay 0.5 second"),  cp437Row<17>("Delay 0.75 second"),
    cp437Row<17>("Delay 1 second"),    cp437Row<17>("Delay 1.25 second"), cp437Row<17>("Delay 1.5 second"),
    cp437Row<17>("Delay 1.75 second"), cp437Row<17>("Delay 2 second")};

// ---- Power ON display title ----
/// The power-on display type, by bits 2..0 of byte 0xC7.
inline constexpr std::array kPowerOnTypeTexts{
    cp437Row<16>("  \" User set\"   "), cp437Row<16>("1=VOICE MESSAGE"),  cp437Row<16>("2=RAINY DAY !!!"),
    cp437Row<16>("3=HAPPY HOLIDAYS"),   cp437Row<16>("4=HAPPY BIRTHDAY"), cp437Row<16>("5=INVALID TYPE"),
    cp437Row<16>("6=INVALID TYPE"),     cp437Row<16>("7=INVALID TYPE")};

// ---- 4-Line display setup ----
using Text8 = std::array<std::uint8_t, 8>;
/// The "No." digits by bits 4..2 of byte 0xCC; BEL, FF, CR by their bit; LF by its bit.
inline constexpr std::array kNumberLengthTexts{
    cp437Row<8>("2 digit"), cp437Row<8>("3 digit"), cp437Row<8>("4 digit"), cp437Row<8>("5 digit"),
    cp437Row<8>("Disable"), cp437Row<8>("Disable"), cp437Row<8>("Disable"), cp437Row<8>("Disable")};
inline constexpr std::array<Text8, 2> kEnableTexts{cp437Row<8>("Enable"), cp437Row<8>("Disable")};
inline constexpr std::array<Text8, 2> kLfTexts{cp437Row<8>("Check LF"), cp437Row<8>("No Check")};

// ---- RF receiver setup ----
// Baud rate by bits 6..5 of byte 0x88, data input polarity, RF Enable level.
inline constexpr std::array kRateTexts{cp437Row<4>("Err."), cp437Row<4>(" 512"), cp437Row<4>("1200"),
                                       cp437Row<4>("2400")};
inline constexpr std::array kPolarityTexts{cp437Row<8>("Normal"), cp437Row<8>("Reverse")};
inline constexpr std::array kLevelTexts{cp437Row<4>("High"), cp437Row<4>("Low")};

// The preactive widths of each width table, in milliseconds; "Error" for the codes that are
// no width.
using RfWidthTable = std::array<std::array<std::uint8_t, 6>, kRfWidthCount>;
using PllWidthTable = std::array<std::array<std::uint8_t, 7>, kPllWidthCount>;

inline constexpr std::array<RfWidthTable, kBauds.size()> kRfWidthTexts = [] {
    std::array<RfWidthTable, kBauds.size()> t{};
    for (std::size_t b = 0; b < kBauds.size(); ++b) {
        for (int r = 0; r < kRfWidthCount; ++r)
            t[b][static_cast<std::size_t>(r)] =
                r == kRfErrorWidth ? cp437Row<6>("Error") : widthText<6>(rfWidthPeriods(r), kBauds[b]);
    }
    return t;
}();
inline constexpr std::array<PllWidthTable, kBauds.size()> kPllWidthTexts = [] {
    std::array<PllWidthTable, kBauds.size()> t{};
    for (std::size_t b = 0; b < kBauds.size(); ++b) {
        for (int p = 0; p < kPllWidthCount; ++p)
            t[b][static_cast<std::size_t>(p)] =
                p == kPllErrorWidth ? cp437Row<7>("Error") : widthText<7>(pllWidthPeriods(p), kBauds[b]);
    }
    return t;
}();
static_assert(kRfWidthTexts[0][14] == cp437Row<6>("56.641") &&
              kPllWidthTexts[1][63] == cp437Row<7>("    105"));

/// The rate text of the image's baud rate code (the screen reads bits 6..5 of it).
inline const auto& rateText(const CodeplugImage& image) {
    return textOf(kRateTexts, image, kBaudRateShownField);
}
/// The RF and PLL preactive widths of the image, from the width table its baud rate chooses.
inline const auto& rfWidthText(const CodeplugImage& image) {
    return textOf(kRfWidthTexts[widthTable(image)], image, kRfWidthField);
}
inline const auto& pllWidthText(const CodeplugImage& image) {
    return textOf(kPllWidthTexts[widthTable(image)], image, kPllWidthField);
}
