#include "forms/rf_receiver_screen.h"

#include "forms/bit_field.h"
#include "forms/form_keys.h"
#include "forms/form_window.h"

namespace {

constexpr int kRows = 13, kWidth = 27;
constexpr auto kTemplate = textBlock<kWidth>(
    "  Baud Rate    │     bps   ", "─────────┬─────┼───────────", "Frequency│Map-1│       00Hz",
    "         │Map-2│       00Hz", "         │Map-3│       00Hz", "─────────┴─────┼───────────",
    "  Data Input   │           ", "───────────────┼───────────", "   RF Enable   │           ",
    "Preactive Width│      mSec ", "───────────────┼───────────", "  PLL Enable   │           ",
    "Preactive Width│       mSec");

constexpr std::array kSeparatorRows{1, 5, 7, 10};
constexpr std::array kSpans = [] {
    std::array<AttrSpan, kRows + 3> spans{};
    for (int r = 0; r < kRows; ++r) spans[static_cast<std::size_t>(r)] = {r + 1, 17, 11, kAttrValue};
    for (int m = 0; m < 3; ++m) spans[static_cast<std::size_t>(kRows + m)] = {3 + m, 15, 1, kAttrMapNumber};
    return spans;
}();
constexpr auto kJoins = lineJoins(kRows, kWidth, 15, kSeparatorRows);

constexpr FormWindow kWindow{.screenId = kRfReceiverScreen,
                             .corner = kRfReceiverCorner,
                             .rows = kRows,
                             .width = kWidth,
                             .text = kTemplate.cells,
                             .spans = kSpans,
                             .joins = kJoins,
                             .tag = "[A-F2]"};

constexpr Cell valueCell(int templateRow) {
    return kRfReceiverCorner + Cell{templateRow + 1, 17};
}

// ---- Image fields ----
constexpr BitField kBaudCode{kOffBaudRate, 5, 3};
constexpr BitField kRateText{kOffBaudRate, 5, 2};  // the rate text reads bits 6..5 only
constexpr BitField kRfWidth{kOffRfWidth, 4, 4};
constexpr BitField kPllWidth{kOffPllWidth, 2, 6};
constexpr BitField kPolarity{kOffPolarity, 7, 1};
constexpr std::array kRfLevel{BitField{kMapBlockOffsets[0] + 0x14, 2, 1},
                              BitField{kMapBlockOffsets[1] + 0x14, 2, 1},
                              BitField{kMapBlockOffsets[2] + 0x14, 2, 1}};
constexpr std::uint8_t kPllLowBits = 3;  // bits 1..0 of byte 0x8D are always 11

/// What a baud rate step stores: the code and fresh preactive widths.
struct BaudSetting {
    int code;
    int rfWidth;
    std::uint8_t pllByte;
};
constexpr std::array kBaudSettings{BaudSetting{0b001, 4, 0x2B}, BaudSetting{0b010, 8, 0x43},
                                   BaudSetting{0b111, 14, 0x7F}};
static_assert(kBaudSettings[0].pllByte == (10 << 2 | kPllLowBits) &&
              kBaudSettings[1].pllByte == (16 << 2 | kPllLowBits) &&
              kBaudSettings[2].pllByte == (31 << 2 | kPllLowBits));

// ---- Value writers ----
void showRate(App& app) {
    putChars(app.screen, valueCell(0),
             kRateTexts[static_cast<std::size_t>(readField(app.working, kRateText))]);
}

constexpr std::uint32_t kFrequencyBase = 1'000'000;
constexpr std::uint32_t kFrequencyCodes = kMaxFrequencyN + 1;
constexpr int kFrequencyDigits = 7;

void showFrequency(App& app, int map) {
    std::uint32_t v = readFrequencyN(app.working, map) + kFrequencyBase;
    std::array<std::uint8_t, kFrequencyDigits> digits{};
    for (int i = kFrequencyDigits - 1; i >= 0; --i, v /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('0' + v % 10);
    putChars(app.screen, valueCell(2 + map), digits);
}

void showPolarity(App& app) {
    putChars(app.screen, valueCell(6),
             kPolarityTexts[static_cast<std::size_t>(readField(app.working, kPolarity))]);
}

void showLevel(App& app) {
    putChars(app.screen, valueCell(8),
             kLevelTexts[static_cast<std::size_t>(readField(app.working, kRfLevel[0]))]);
}

void showRfWidth(App& app) {
    putChars(
        app.screen, valueCell(9),
        kRfWidthTexts[widthTable(app.working)][static_cast<std::size_t>(readField(app.working, kRfWidth))]);
}

void showPllWidth(App& app) {
    putChars(
        app.screen, valueCell(12),
        kPllWidthTexts[widthTable(app.working)][static_cast<std::size_t>(readField(app.working, kPllWidth))]);
}

void navigation(App& app, Key key) {
    upDownNavigation(app, key, kRfReceiverFields);
}

// ---- Field handlers ----
void baudKeys(App& app, Key key) {
    const std::uint8_t b = app.working[kOffBaudRate];
    std::size_t rate = 0;  // index into kBaudSettings: 512, 1200, 2400
    if (isStepForward(key))
        rate = (b & 0x80) ? 0 : (b & 0x40) ? 2 : 1;
    else if (isStepBack(key))
        rate = (b & 0x80) ? 1 : (b & 0x40) ? 0 : 2;
    else
        return navigation(app, key);
    const BaudSetting& s = kBaudSettings[rate];
    writeField(app.working, kBaudCode, s.code);
    writeField(app.working, kRfWidth, s.rfWidth);
    app.working[kOffPllWidth] = s.pllByte;
    showRate(app);
    showRfWidth(app);
    showPllWidth(app);
}

template <int Map>
void frequencyKeys(App& app, Key key) {
    const std::uint8_t ch = charOf(key);
    if (ch >= '0' && ch <= '9') {
        // The seven digit cells on the screen are the working copy while a frequency is typed.
        const Cell at = valueCell(2 + Map);
        std::array<std::uint8_t, kFrequencyDigits> d{};
        for (int i = 0; i + 1 < kFrequencyDigits; ++i)
            d[static_cast<std::size_t>(i)] = app.screen.text.ch(at + Cell{0, i + 1});
        d[kFrequencyDigits - 1] = ch;
        if (d[0] == '0') d[0] = '1';
        std::uint32_t rest = 0;
        for (int i = 1; i < kFrequencyDigits; ++i) rest = rest * 10 + (d[static_cast<std::size_t>(i)] & 0x0F);
        std::uint32_t n = (std::uint32_t{d[0] & 0x0Fu} - 1) * kFrequencyBase + rest;
        if (n >= kFrequencyCodes) {
            d[0] = '1';
            n = rest;
        }
        putChars(app.screen, at, d);
        writeFrequencyN(app.working, Map, n);
        return;
    }
    const std::uint32_t n = readFrequencyN(app.working, Map);
    if (scanOf(key) == kScanIns || ch == '+')
        writeFrequencyN(app.working, Map, (n + 1) % kFrequencyCodes);
    else if (scanOf(key) == kScanDel || ch == '-')
        writeFrequencyN(app.working, Map, (n + kFrequencyCodes - 1) % kFrequencyCodes);
    else
        return navigation(app, key);
    showFrequency(app, Map);
}

void polarityKeys(App& app, Key key) {
    if (!isValueKey(key)) return navigation(app, key);
    stepField(app.working, kPolarity, 1);
    showPolarity(app);
}

void levelKeys(App& app, Key key) {
    if (!isValueKey(key)) return navigation(app, key);
    const int level = readField(app.working, kRfLevel[0]) ^ 1;
    for (const BitField& f : kRfLevel) writeField(app.working, f, level);
    showLevel(app);
}

void rfWidthKeys(App& app, Key key) {
    int r = readField(app.working, kRfWidth);
    if (isStepForward(key))
        r = r + 1 >= kRfWidthCount - 1 ? 0 : r + 1;
    else if (isStepBack(key))
        r = r - 1 < 0 ? 0 : r - 1;
    else
        return navigation(app, key);
    writeField(app.working, kRfWidth, r);
    showRfWidth(app);
}

void pllWidthKeys(App& app, Key key) {
    int p = readField(app.working, kPllWidth);
    if (isStepForward(key))
        p = p + 1 >= kPllWidthCount ? 1 : p + 1;
    else if (isStepBack(key))
        p = p == 0 ? kPllWidthCount - 1 : p == 1 ? 1 : p - 1;
    else
        return navigation(app, key);
    app.working[kOffPllWidth] = static_cast<std::uint8_t>(p << 2 | kPllLowBits);
    showPllWidth(app);
}

constexpr std::array<FieldHandler, kRfReceiverFields> kHandlers{
    baudKeys,     frequencyKeys<0>, frequencyKeys<1>, frequencyKeys<2>,
    polarityKeys, levelKeys,        rfWidthKeys,      pllWidthKeys};

}  // namespace

void paintRfReceiver(App& app) {
    drawFormWindow(app.screen, kWindow, app.focus.screenId);
    showRate(app);
    for (int map = 0; map < 3; ++map) showFrequency(app, map);
    showPolarity(app);
    showLevel(app);
    showRfWidth(app);
    showPllWidth(app);
}

FieldHandler rfReceiverHandler(int field) {
    return kHandlers[static_cast<std::size_t>(field)];
}
