#include "forms/map_navigation.h"

#include "app/focus.h"
#include "app/screen_switch.h"

namespace {
// Row 0 holds the twelve fields 0..11; rows 1..12 six fields each, from 12 on.
constexpr int rowFirst(int field) {
    return field < 12 ? 0 : field - (field - 12) % 6;
}
constexpr int rowLast(int field) {
    return field < 12 ? 11 : rowFirst(field) + 5;
}
}  // namespace

std::optional<int> mapNavigationTarget(int field, std::uint8_t scan) {
    switch (scan) {
        case kScanRight:
            return field == rowLast(field) ? rowFirst(field) : field + 1;
        case kScanLeft:
            return field == rowFirst(field) ? rowLast(field) : field - 1;
        case kScanDown:
            if (field < 12) return 12 + field / 2;
            if (field < 78) return field + 6;
            return 2 * (field - 78);
        case kScanUp:
            if (field < 12) return 78 + field / 2;
            if (field < 18) return 2 * (field - 12);
            return field - 6;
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
