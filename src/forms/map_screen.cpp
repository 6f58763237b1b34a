#include "forms/map_screen.h"

#include <array>

#include "app/focus.h"
#include "codeplug/codeplug_fields.h"
#include "codeplug/decimal_entry.h"
#include "codeplug/display_mode.h"
#include "forms/form_keys.h"
#include "forms/form_window.h"
#include "forms/map_navigation.h"
#include "screen/boxes.h"
#include "screen/focus_tables.h"
#include "screen/map_fields.h"
#include "screen/number_writers.h"
#include "screen/screen_layout.h"
#include "screen/text_block.h"
#include "screen/value_texts.h"

namespace {

constexpr auto kMapTemplate =
    textBlock<73>("Map1", "      ┌──  A1  ──┬──  A2  ──┬──  A3  ──┬──  A4  ──┬──  A5  ──┬──  A6  ──┐",
                  "  Main│          │          │          │          │          │          │",
                  "      └──────────┴──────────┴──────────┴──────────┴──────────┴──────────┘",
                  "A-Mode┌          ┬          ┬          ┬          ┬          ┬          ┐",
                  " Alert│          │          │          │          │          │          │",
                  "  Type└          ┴          ┴          ┴          ┴          ┴          ┘",
                  "B-Mode┌          ┬          ┬          ┬          ┬          ┬          ┐",
                  " Alert│          │          │          │          │          │          │",
                  "  Type└          ┴          ┴          ┴          ┴          ┴          ┘",
                  "C-Mode┌          ┬          ┬          ┬          ┬          ┬          ┐",
                  " Alert│          │          │          │          │          │          │",
                  "  Type└          ┴          ┴          ┴          ┴          ┴          ┘",
                  "D-Mode┌          ┬          ┬          ┬          ┬          ┬          ┐",
                  " Alert│          │          │          │          │          │          │",
                  "  Type└          ┴          ┴          ┴          ┴          ┴          ┘");

// The three windows are the same form.
static_assert([] {
    // One template serves all three windows, and painting takes the size from the layout, so a
    // layout of another size must not compile.
    for (ScreenId map : {ScreenId::map1, ScreenId::map2, ScreenId::map3}) {
        const ScreenLayout& l = *screenLayout(map);
        if (l.rows != kMapTemplate.rows || l.cols != kMapTemplate.width) return false;
    }
    return true;
}());

// Window cells, with the frame at row and column 0. Cell {1, 4} is the "1" of "Map1" in the first
// template row, and {5, 1} is the "A" of "A-Mode" in the fifth.
constexpr Cell kMapNumberCell{1, 4};
constexpr std::array<Cell, 4> kModeLetterCells{{{5, 1}, {8, 1}, {11, 1}, {14, 1}}};

constexpr int kAddressDigits = kDecimalDigits;
// An address begins three cells to the right of its slot's enable flag field.
constexpr int kFlagCells = 3;

// The focus table holds places relative to the window corner. The origin is a parameter because
// painting uses the corner from the layout, while the handlers use the origin kept in the focus.
Cell placeCell(Cell origin, int field) {
    const FieldPlace& f = kMapFocusTable[static_cast<std::size_t>(field)];
    return origin + Cell{f.row, f.col};
}

Cell fieldCell(const App& app, int field) {
    return placeCell(app.focus.origin, field);
}

// The three settings of one slot and mode, in their normal attributes.
void putModeSetting(App& app, Cell origin, int map, int slot, int mode) {
    Screen& s = app.screen;
    const CodeplugImage& image = app.working;
    // The value picks a piece of one long text: alerting type 2 starts at cell 2 * 8 = 16, which
    // is "Memobank".
    putLabel(s, placeCell(origin, modeSettingField(MapFieldKind::alertingType, mode, slot)),
             kAlertingTypeTexts.cells, readField(image, alertingTypeField(map, slot, mode)) * kValueTextWidth,
             kValueTextWidth, s.attr(kAttrValue));
    putLabel(s, placeCell(origin, modeSettingField(MapFieldKind::dataFeature, mode, slot)),
             kDataFeatureTexts.cells, readField(image, dataFeatureField(map, slot, mode)) * kValueTextWidth,
             kValueTextWidth, s.attr(kAttrValue));
    // The label depends on the display mode as well as the stored type, so the same type can read
    // differently once the display mode changes.
    const MessageTypeLabel label =
        messageTypeLabel(readField(image, messageTypeField(map, slot, mode)), readDisplayMode(image));
    const Cell at = placeCell(origin, modeSettingField(MapFieldKind::messageType, mode, slot));
    for (std::size_t i = 0; i < label.size(); ++i)
        s.text.put(at + Cell{0, static_cast<int>(i)}, static_cast<std::uint8_t>(label[i]),
                   s.attr(kAttrMessageType));
}

// The step a value key asks for: 1 up, -1 down, 0 for any other key.
constexpr int valueStep(Key key) {
    return isStepForward(key) ? 1 : isStepBack(key) ? -1 : 0;
}

// A field of the mode setting that the focus is on.
using ModeSettingField = BitField (*)(int map, int slot, int mode);
// Takes the function that locates a setting, so the three mode handlers share one lookup of map,
// slot and mode. It holds only while the focus is on a mode setting.
BitField focusedModeField(const App& app, ModeSettingField field) {
    const MapField m = mapField(app.focus.field);
    return field(app.selectedMap, m.slot, m.mode);
}

// After a change of a mode setting: its three texts again, then the focus over them.
void rewriteModeSetting(App& app, bool renewHelpPanel) {
    const MapField m = mapField(app.focus.field);
    putModeSetting(app, app.focus.origin, app.selectedMap, m.slot, m.mode);
    if (renewHelpPanel) {
        hideHelpPanel(app);
        showHelpPanel(app);
    }
    // Comes last, because putModeSetting has just written the texts in their normal attributes
    // over the focused field.
    showFocus(app);
}

}  // namespace

void paintMapScreen(App& app, int map) {
    Screen& s = app.screen;
    const ScreenId id = mapScreen(map);
    const ScreenLayout& info = *screenLayout(id);
    const Cell origin = info.corner;
    app.selectedMap = static_cast<std::uint8_t>(map);
    setWindowColours(s, id, app.focus.screenId);
    drawWindow(s, origin, info.rows, info.cols, kMapTemplate.cells);

    for (int slot = 0; slot < kSlotsPerMap; ++slot) {
        const Cell at = placeCell(origin, enableFlagField(slot));
        loadRegister(s, app.working, capCodeOffset(map, slot));
        putCapCode(s, at);
        // Leading zeros become blanks; the last digit always shows.
        for (int i = 0; i < kAddressDigits - 1; ++i) {
            const Cell digit = at + Cell{0, kFlagCells + i};
            if (s.text.ch(digit) != '0') break;
            s.text.putChar(digit, ' ');
        }
    }
    for (int mode = 0; mode < kModesPerSlot; ++mode)
        for (int slot = 0; slot < kSlotsPerMap; ++slot) putModeSetting(app, origin, map, slot, mode);

    for (int r = 0; r < kMapTemplate.rows; ++r)
        for (int c = 0; c < kMapTemplate.width; ++c)
            if (isLineCharacter(kMapTemplate.cell(r, c)))
                s.text.putAttr(origin + Cell{r + 1, c + 1}, s.box.frame);

    s.text.put(origin + kMapNumberCell, static_cast<std::uint8_t>('1' + map), s.attr(kAttrMapNumber));
    for (Cell letter : kModeLetterCells) s.text.putAttr(origin + letter, s.attr(kAttrMapNumber));
    putWindowTag(s, id);
}

void mapEnableFlagField(App& app, Key key) {
    if (!isValueKey(key)) {
        mapNavigation(app, key);
        return;
    }
    const int slot = mapField(app.focus.field).slot;
    toggleCapCodeFlag(app.working, app.selectedMap, slot);
    const std::uint8_t flags = app.working[capCodeOffset(app.selectedMap, slot) + 2];
    putFlagText(app.screen, fieldCell(app, app.focus.field), flags, app.screen.attr(kAttrFocus));
}

void mapAddressField(App& app, Key key) {
    TextScreen& text = app.screen.text;
    const int slot = mapField(app.focus.field).slot;
    const Cell first = fieldCell(app, app.focus.field);
    std::array<std::uint8_t, kAddressDigits> digits{};
    for (int i = 0; i < kAddressDigits; ++i)
        digits[static_cast<std::size_t>(i)] = text.ch(first + Cell{0, i});

    const std::uint8_t ch = charOf(key);
    if (ch >= '0' && ch <= '9') {
        shiftInDigit(digits, ch);
    } else if (ch == ' ') {
        digits.fill('0');
    } else if (isStepForward(key)) {
        incrementDigits(digits);
    } else if (isStepBack(key)) {
        decrementDigits(digits);
    } else {
        mapNavigation(app, key);
        return;
    }
    const std::uint32_t address = applyRangeRule(digits);
    for (int i = 0; i < kAddressDigits; ++i)
        text.putChar(first + Cell{0, i}, digits[static_cast<std::size_t>(i)]);
    writeCapCodeAddress(app.working, app.selectedMap, slot, address);
}

void mapAlertingTypeField(App& app, Key key) {
    if (valueStep(key) == 0) {
        mapNavigation(app, key);
        return;
    }
    // Only Personal and Public are offered: the low bit flips, the high bit clears.
    const BitField f = focusedModeField(app, alertingTypeField);
    // The results are 0 to 1, 1 to 0, 2 to 1 and 3 to 0: Memobank becomes Public and Locked
    // becomes Personal on the first step. The direction of the key makes no difference.
    writeField(app.working, f, (readField(app.working, f) ^ 1) & 1);
    rewriteModeSetting(app, false);
}

void mapDataFeatureField(App& app, Key key) {
    const int step = valueStep(key);
    if (step == 0) {
        mapNavigation(app, key);
        return;
    }
    stepField(app.working, focusedModeField(app, dataFeatureField), step);
    rewriteModeSetting(app, false);
}

int stepMessageType(int type, int direction) {
    // Moves at least once, then on past invalid types. The mask keeps the type in 0..15 in both
    // directions: from 0 down, -1 becomes 15, and 15 and 14 are skipped to reach 13; from 1 up, 2
    // and 3 are skipped to reach 4. The direction must be 1 or -1.
    do type = (type + direction) & 0x0F;
    while (!isValidMessageType(type));
    return type;
}

void mapMessageTypeField(App& app, Key key) {
    const int step = valueStep(key);
    if (step == 0) {
        mapNavigation(app, key);
        return;
    }
    const BitField f = focusedModeField(app, messageTypeField);
    writeField(app.working, f, stepMessageType(readField(app.working, f), step));
    // The message type is the one setting here whose change also renews the help panel.
    rewriteModeSetting(app, true);
}

FieldHandler mapFieldHandler(int field) {
    // There is no default branch, so a compiler that checks enum coverage can report a new kind
    // that has no handler. A kind outside the list falls through to nullptr.
    switch (mapField(field).kind) {
        case MapFieldKind::enableFlag:
            return mapEnableFlagField;
        case MapFieldKind::address:
            return mapAddressField;
        case MapFieldKind::alertingType:
            return mapAlertingTypeField;
        case MapFieldKind::dataFeature:
            return mapDataFeatureField;
        case MapFieldKind::messageType:
            return mapMessageTypeField;
    }
    return nullptr;
}
