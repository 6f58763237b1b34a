#include "forms/map_navigation.h"

#include "app/focus.h"
#include "app/screen_switch.h"
#include "screen/map_fields.h"

// Right and Left wrap within a row; Down and Up keep the slot's column and wrap from the
// last mode row to the Main row, where a slot's column is its enable flag.
std::optional<int> mapNavigationTarget(int field, std::uint8_t scan) {
    const MapField m = mapField(field);
    const int first = firstFieldOfRow(m.row), last = lastFieldOfRow(m.row);
    switch (scan) {
        case kScanRight:
            return field == last ? first : field + 1;
        case kScanLeft:
            return field == first ? last : field - 1;
        case kScanDown:
            return fieldInColumn((m.row + 1) % kMapRows, m.slot);
        case kScanUp:
            return fieldInColumn((m.row + kMapRows - 1) % kMapRows, m.slot);
        default:
            return std::nullopt;
    }
}

void mapNavigation(App& app, Key key) {
    const std::uint8_t scan = scanOf(key);
    const auto to = mapNavigationTarget(app.focus.field, scan);
    if (!to) {
        passToGlobalKeys(app, key);
        return;
    }
    const auto field = static_cast<std::uint8_t>(*to);
    if (scan == kScanRight || scan == kScanLeft)
        moveFocusWithinRow(app, field);
    else
        moveFocus(app, field);
}
