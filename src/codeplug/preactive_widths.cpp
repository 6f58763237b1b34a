/*
 * Sets the baud rate of a code plug image together with the RF and PLL preactive widths that
 * belong to it, all from one table row picked by width table index.
 */
#include "codeplug/preactive_widths.h"

namespace {

/// What a change of the baud rate stores: the code and fresh preactive widths.
struct BaudSetting {
    int code;
    PreactiveWidths widths;
};
// Row order matters: widthTable() must turn each code back into its own row, as 0b010 gives 1.
constexpr std::array kBaudSettings{BaudSetting{0b001, {4, 10}}, BaudSetting{0b010, {8, 16}},
                                   BaudSetting{0b111, {14, 31}}};
static_assert(kBaudSettings.size() == kBauds.size());

}  // namespace

int widthTableBaud(const CodeplugImage& image) {
    return static_cast<int>(kBauds[widthTable(image)]);
}

PreactiveWidths preactiveWidthsOf(std::size_t rate) {
    return kBaudSettings[rate].widths;
}

void storeBaudRate(CodeplugImage& image, std::size_t rate) {
    const BaudSetting& s = kBaudSettings[rate];
    writeField(image, kBaudRateField, s.code);
    writeField(image, kRfWidthField, s.widths.rf);
    writePllWidth(image, s.widths.pll);
}

void writePllWidth(CodeplugImage& image, int width) {
    writeField(image, kPllWidthField, width);
    writeField(image, kPllFixedField, kPllFixedCode);
}
