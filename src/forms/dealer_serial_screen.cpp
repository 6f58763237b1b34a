/*
 * Paints the two number fields and turns keys into changes of the working image. The dealer number
 * is edited in the image and redrawn from it, while the serial number is edited in its screen
 * cells: a key reads the digits back, changes them and stores the result. paintDealerSerial must
 * therefore have filled those cells before serialNumberKeys runs. Each serial change also redraws
 * the copy in the title line.
 */
#include "forms/dealer_serial_screen.h"

#include <array>

#include "codeplug/decimal_entry.h"
#include "forms/form_keys.h"
#include "forms/form_window.h"
#include "screen/number_writers.h"

namespace {

constexpr ScreenId kScreen = ScreenId::dealerSerial;
constexpr auto kTemplate =
    textBlock<screenLayout(kScreen)->cols>("Dealer Number│", "─────────────┼──────────", "Serial Number│");
static_assert(kTemplate.rows == screenLayout(kScreen)->rows);

constexpr FormWindow kWindow{.screen = kScreen,
                             .text = kTemplate.cells,
                             .spans = {},
                             .joins = {},
                             // This small window shows its inner line in the template colours.
                             .colourInnerLines = false};

constexpr Cell kDealerCell = fieldCell(kScreen, 0);
constexpr Cell kSerialCell = fieldCell(kScreen, 1);
constexpr int kDigits = kDecimalDigits;

// The seven digit cells on the screen are the working copy of the number while it is typed.
std::array<std::uint8_t, kDigits> serialCells(const App& app) {
    std::array<std::uint8_t, kDigits> cells{};
    for (int i = 0; i < kDigits; ++i)
        cells[static_cast<std::size_t>(i)] = app.screen.text.ch(kSerialCell + Cell{0, i});
    return cells;
}

void putSerialCells(App& app, const std::array<std::uint8_t, kDigits>& cells) {
    putChars(app.screen, kSerialCell, cells);
}

void storeSerialCells(App& app, std::array<std::uint8_t, kDigits>& cells) {
    // The range rule runs first and the value it returns is what gets stored; the title copy is
    // drawn from the image, so the image must be written before it.
    const std::uint32_t v = applyRangeRule(cells);
    putSerialCells(app, cells);
    writeSerialNumber(app.working, v);
    showSerialNumber(app.screen, app.working, {0, 3}, app.screen.attr(kAttrTitle));
}

void dealerNumberKeys(App& app, Key key) {
    const std::uint8_t ch = charOf(key);
    if (isDealerCharacter(ch)) {
        typeDealerCharacter(app.working, ch);
        showDealerNumber(app.screen, app.working, kDealerCell);
        return;
    }
    // With two fields, Down and Up both lead to the other one.
    upDownNavigation(app, key, 2);
}

void serialNumberKeys(App& app, Key key) {
    const std::uint8_t ch = charOf(key);
    auto cells = serialCells(app);
    if (ch >= '0' && ch <= '9') {
        shiftInDigit(cells, ch);
        storeSerialCells(app, cells);
    } else if (scanOf(key) == kScanIns || ch == '+') {
        // Insert and "+" are tested one by one instead of through isStepForward, which also
        // accepts the space bar: here a space clears the number.
        incrementDigits(cells);
        storeSerialCells(app, cells);
    } else if (scanOf(key) == kScanDel || ch == '-') {
        decrementDigits(cells);
        storeSerialCells(app, cells);
    } else if (ch == ' ') {
        clearSerialNumber(app.working);
        cells.fill('0');
        putSerialCells(app, cells);  // characters only: the focus stays on the field
        showSerialNumber(app.screen, app.working, {0, 3}, app.screen.attr(kAttrTitle));
    } else {
        upDownNavigation(app, key, 2);
    }
}

}  // namespace

void paintDealerSerial(App& app) {
    drawFormWindow(app.screen, kWindow, app.focus.screenId);
    showDealerNumber(app.screen, app.working, kDealerCell);
    showSerialNumber(app.screen, app.working, kSerialCell, app.screen.attr(kAttrValue));
}

FieldHandler dealerSerialHandler(int field) {
    // Any index other than 0 gets the serial handler.
    return field == 0 ? dealerNumberKeys : serialNumberKeys;
}
