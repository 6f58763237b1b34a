/*
 * Turns the screens' CP437 tables into UTF-8 strings indexed by a setting's code. screenTexts is
 * the way in: it looks in a cache that lasts as long as the program and calls makeScreenTexts for
 * what is not there yet. The two rows overloads read the two shapes of table, and both convert
 * through cellsText.
 */
#include "image_tool/screen_texts.h"

#include <map>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "forms/form_window.h"
#include "forms/four_line_screen.h"
#include "forms/icon_setup_screen.h"
#include "forms/map_screen.h"
#include "forms/power_on_title_screen.h"
#include "forms/rf_receiver_screen.h"
#include "screen/number_writers.h"
#include "screen/text_block.h"

namespace {

template <typename Table>
std::vector<std::string> rows(const Table& table) {
    std::vector<std::string> out;
    for (const auto& row : table) out.push_back(cellsText(row.data(), row.size()));
    return out;
}

// The cells of a TextBlock lie in one run, row after row: with W = 10, row 2 starts at cell 20.
template <std::size_t R, std::size_t W>
std::vector<std::string> rows(const TextBlock<R, W>& block) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < R; ++r) out.push_back(cellsText(&block.cells[r * W], W));
    return out;
}

}  // namespace

std::string cellsText(const std::uint8_t* cells, std::size_t count) {
    std::string out;
    // A cell outside ASCII takes more than one byte in UTF-8, so the string can be longer than
    // count.
    for (std::size_t i = 0; i < count; ++i) appendUtf8(out, unicodeFromCp437(cells[i]));
    return out;
}

int widthTableBaud(const CodeplugImage& image) {
    return static_cast<int>(kBauds[widthTable(image)]);
}

namespace {

std::vector<std::string> makeScreenTexts(ValueKind kind, const CodeplugImage& image) {
    switch (kind) {
        case ValueKind::enableFlag:
            return {kFlagTexts.begin(), kFlagTexts.end()};
        case ValueKind::alertingType:
            return rows(kAlertingTypeTexts);
        case ValueKind::dataFeature:
            return rows(kDataFeatureTexts);
        case ValueKind::iconTiming:
            return rows(kIconTimingTexts);
        case ValueKind::yesNo:
            return rows(kAnswerTexts);
        // The stored code means the opposite here, so the two answers trade places: code 0 gets
        // the text at index 1.
        case ValueKind::yesNoInverted: {
            std::vector<std::string> t = rows(kAnswerTexts);
            return {t[1], t[0]};
        }
        case ValueKind::toneTiming:
            return rows(kToneTimingTexts);
        case ValueKind::powerOnType:
            return rows(kPowerOnTypeTexts);
        case ValueKind::baudRate: {
            // The screen reads bits 6..5 of the three-bit code.
            const std::vector<std::string> t = rows(kRateTexts);
            std::vector<std::string> out;
            // All eight codes get an entry, and 4 to 7 repeat 0 to 3: code 5 shows t[1].
            for (std::size_t code = 0; code < 8; ++code) out.push_back(t[code & 3]);
            return out;
        }
        case ValueKind::polarity:
            return rows(kPolarityTexts);
        case ValueKind::level:
            return rows(kLevelTexts);
        case ValueKind::rfWidth:
            return rows(kRfWidthTexts[widthTable(image)]);
        case ValueKind::pllWidth:
            return rows(kPllWidthTexts[widthTable(image)]);
        case ValueKind::numberLength:
            return rows(kNumberLengthTexts);
        case ValueKind::enableDisable:
            return rows(kEnableTexts);
        case ValueKind::lfCheck:
            return rows(kLfTexts);
        // A kind without a table gives an empty list, which is cached like the others.
        default:
            return {};
    }
}

}  // namespace

const std::vector<std::string>& screenTexts(ValueKind kind, const CodeplugImage& image) {
    static std::map<std::pair<ValueKind, std::size_t>, std::vector<std::string>> cache;
    // Only these two kinds read the image, so their key holds the width table too. A new kind
    // whose texts depend on the image must be added here, or it would get the texts of the first
    // image asked about.
    const bool byBaud = kind == ValueKind::rfWidth || kind == ValueKind::pllWidth;
    const auto key = std::make_pair(kind, byBaud ? widthTable(image) : 0);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, makeScreenTexts(kind, image)).first;
    // The reference stays good after later calls: a std::map does not move its entries when it
    // grows, and nothing is erased.
    return it->second;
}
