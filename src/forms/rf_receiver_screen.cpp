#include "forms/rf_receiver_screen.h"

#include "codeplug/codeplug_fields.h"
#include "codeplug/decimal_entry.h"
#include "codeplug/preactive_widths.h"
#include "forms/form_keys.h"
#include "forms/form_window.h"
#include "screen/value_texts.h"

namespace {

constexpr ScreenId kScreen = ScreenId::rfReceiver;
constexpr int kRows = screenLayout(kScreen)->rows, kWidth = screenLayout(kScreen)->cols;
constexpr int kFields = fieldCount(kScreen);
constexpr auto kTemplate = textBlock<kWidth>(
    "  Baud Rate    │     bps   ", "─────────┬─────┼───────────", "Frequency│Map-1│       00Hz",
    "         │Map-2│       00Hz", "         │Map-3│       00Hz", "─────────┴─────┼───────────",
    "  Data Input   │           ", "───────────────┼───────────", "   RF Enable   │           ",
    "Preactive Width│      mSec ", "───────────────┼───────────", "  PLL Enable   │           ",
    "Preactive Width│       mSec");
static_assert(kTemplate.rows == kRows);

constexpr std::array kSeparatorRows{1, 5, 7, 10};
constexpr std::array kSpans = [] {
    std::array<AttrSpan, kRows + 3> spans{};
    std::size_t next = 0;
    for (int r = 0; r < kRows; ++r) spans[next++] = {r + 1, 17, 11, kAttrValue};
    for (int m = 0; m < 3; ++m) spans[next++] = {3 + m, 15, 1, kAttrMapNumber};
    return spans;
}();
constexpr auto kJoins = lineJoins(kRows, kWidth, 15, kSeparatorRows);

constexpr FormWindow kWindow{.screen = kScreen, .text = kTemplate.cells, .spans = kSpans, .joins = kJoins};

// Field indices, top to bottom; the frequencies of Map1..Map3 follow one another.
constexpr int kFieldBaudRate = 0, kFieldFirstFrequency = 1, kFieldPolarity = 4, kFieldLevel = 5,
              kFieldRfWidth = 6, kFieldPllWidth = 7;

// ---- Image fields ----
constexpr std::array kRfLevel{rfEnableLevelField(0), rfEnableLevelField(1), rfEnableLevelField(2)};

// ---- Value writers ----
void showRate(App& app) {
    putChars(app.screen, fieldCell(kScreen, kFieldBaudRate), rateText(app.working));
}

void showFrequency(App& app, int map) {
    putChars(app.screen, fieldCell(kScreen, kFieldFirstFrequency + map),
             numberDigits(readFrequencyN(app.working, map) + kFrequencyBase));
}

void showPolarity(App& app) {
    putChars(app.screen, fieldCell(kScreen, kFieldPolarity),
             textOf(kPolarityTexts, app.working, kDataInputPolarityField));
}

void showLevel(App& app) {
    putChars(app.screen, fieldCell(kScreen, kFieldLevel), textOf(kLevelTexts, app.working, kRfLevel[0]));
}

void showRfWidth(App& app) {
    putChars(app.screen, fieldCell(kScreen, kFieldRfWidth), rfWidthText(app.working));
}

void showPllWidth(App& app) {
    putChars(app.screen, fieldCell(kScreen, kFieldPllWidth), pllWidthText(app.working));
}

void navigation(App& app, Key key) {
    upDownNavigation(app, key, kFields);
}

// ---- Field handlers ----
void baudKeys(App& app, Key key) {
    // The rate after the one whose width tables the image uses, in the tables' order.
    const std::size_t now = widthTable(app.working);
    std::size_t rate = 0;
    if (isStepForward(key))
        rate = (now + 1) % kBauds.size();
    else if (isStepBack(key))
        rate = (now + kBauds.size() - 1) % kBauds.size();
    else
        return navigation(app, key);
    storeBaudRate(app.working, rate);
    showRate(app);
    showRfWidth(app);
    showPllWidth(app);
}

template <int Map>
void frequencyKeys(App& app, Key key) {
    const std::uint8_t ch = charOf(key);
    if (ch >= '0' && ch <= '9') {
        // The seven digit cells on the screen are the working copy while a frequency is typed.
        const Cell at = fieldCell(kScreen, kFieldFirstFrequency + Map);
        std::array<std::uint8_t, kDecimalDigits> d{};
        for (int i = 0; i < kDecimalDigits; ++i)
            d[static_cast<std::size_t>(i)] = app.screen.text.ch(at + Cell{0, i});
        // The digits are shown as they stand after this call and the returned number is stored.
        // showFrequency is not used here, so an entry in progress is not reformatted from the
        // image.
        const std::uint32_t n = typeFrequencyDigit(d, ch);
        putChars(app.screen, at, d);
        writeFrequencyN(app.working, Map, n);
        return;
    }
    const std::uint32_t n = readFrequencyN(app.working, Map);
    if (scanOf(key) == kScanIns || ch == '+')
        writeFrequencyN(app.working, Map, stepFrequencyN(n, 1));
    else if (scanOf(key) == kScanDel || ch == '-')
        writeFrequencyN(app.working, Map, stepFrequencyN(n, -1));
    else
        return navigation(app, key);
    showFrequency(app, Map);
}

void polarityKeys(App& app, Key key) {
    if (!isValueKey(key)) return navigation(app, key);
    stepField(app.working, kDataInputPolarityField, 1);
    showPolarity(app);
}

void levelKeys(App& app, Key key) {
    if (!isValueKey(key)) return navigation(app, key);
    // Inverts the level of the first map and gives the result to all three, so levels that
    // differed become equal: 1, 0, 0 turns into 0, 0, 0.
    const int level = readField(app.working, kRfLevel[0]) ^ 1;
    for (const BitField& f : kRfLevel) writeField(app.working, f, level);
    showLevel(app);
}

void rfWidthKeys(App& app, Key key) {
    int r = readField(app.working, kRfWidthField);
    if (isStepForward(key))
        r = r + 1 >= kRfErrorWidth ? 0 : r + 1;
    else if (isStepBack(key))
        r = r - 1 < 0 ? 0 : r - 1;
    else
        return navigation(app, key);
    writeField(app.working, kRfWidthField, r);
    showRfWidth(app);
}

void pllWidthKeys(App& app, Key key) {
    int p = readField(app.working, kPllWidthField);
    if (isStepForward(key))
        p = p + 1 >= kPllWidthCount ? 1 : p + 1;
    else if (isStepBack(key))
        p = p == 0 ? kPllWidthCount - 1 : p == 1 ? 1 : p - 1;
    else
        return navigation(app, key);
    // Goes through writePllWidth rather than writeField so that the two bits below the width are
    // set again too.
    writePllWidth(app.working, p);
    showPllWidth(app);
}

// The position is the field number, so the order must match the kField constants, with the three
// frequencies next to each other.
constexpr std::array<FieldHandler, kFields> kHandlers{baudKeys,         frequencyKeys<0>, frequencyKeys<1>,
                                                      frequencyKeys<2>, polarityKeys,     levelKeys,
                                                      rfWidthKeys,      pllWidthKeys};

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
