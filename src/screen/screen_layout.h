#pragma once
// The ten screens: where each window lies, its size, the tag in its top border and the hot
// key that opens it. What paints a window and handles its fields is in the shell's screen table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keys/key_codes.h"
#include "screen/focus_tables.h"
#include "screen/screen_id.h"
#include "screen/text_screen.h"

struct ScreenLayout {
    ScreenId id;
    Cell corner;           ///< top-left frame corner, the window origin
    int rows, cols;        ///< template text inside the frame
    std::string_view tag;  ///< written into the top border from window column 2
    Key hotKey;
    bool startsAtDisplayMode = false;  ///< the hot key focuses the field of the current DisplayMode
};

/// In the order of their ids.
inline constexpr auto kScreenLayouts = [] {
    using enum ScreenId;
    // clang-format off
    return std::array<ScreenLayout, kScreenCount>{{
        {.id = map1,            .corner = {5, 3},   .rows = 16, .cols = 73, .tag = "[C-F1]", .hotKey = kKeyCtrlF1},
        {.id = map2,            .corner = {5, 2},   .rows = 16, .cols = 73, .tag = "[C-F2]", .hotKey = kKeyCtrlF2},
        {.id = map3,            .corner = {5, 1},   .rows = 16, .cols = 73, .tag = "[C-F3]", .hotKey = kKeyCtrlF3},
        {.id = displayMode,     .corner = {3, 1},   .rows = 9,  .cols = 74, .tag = "[C-F6]", .hotKey = kKeyCtrlF6,
         .startsAtDisplayMode = true},
        {.id = dealerSerial,    .corner = {12, 12}, .rows = 3,  .cols = 24, .tag = "[DS]",   .hotKey = kKeyAltZ},
        {.id = iconSetup,       .corner = {3, 11},  .rows = 9,  .cols = 54, .tag = "[C-F7]", .hotKey = kKeyCtrlF7},
        {.id = operationSetup,  .corner = {4, 6},   .rows = 16, .cols = 61, .tag = "[A-F1]", .hotKey = kKeyAltF1},
        {.id = powerOnTitle,    .corner = {3, 21},  .rows = 3,  .cols = 40, .tag = "[C-F8]", .hotKey = kKeyCtrlF8},
        {.id = rfReceiver,      .corner = {4, 16},  .rows = 13, .cols = 27, .tag = "[A-F2]", .hotKey = kKeyAltF2},
        {.id = fourLine,        .corner = {4, 26},  .rows = 8,  .cols = 22, .tag = "[A-F3]", .hotKey = kKeyAltF3},
    }};
    // clang-format on
}();

/// The layout of a screen, or nullptr for kNoScreen.
constexpr const ScreenLayout* screenLayout(ScreenId screen) {
    return isScreen(screen) ? &kScreenLayouts[screenIndex(screen)] : nullptr;
}

/// Where a field of a screen begins on the desktop: its place in the focus table from the
/// window corner. The painters write the field's value there.
constexpr Cell fieldCell(ScreenId screen, int field) {
    const FieldPlace& f = focusTable(screen)[static_cast<std::size_t>(field)];
    return screenLayout(screen)->corner + Cell{f.row, f.col};
}

namespace screen_layout_detail {
constexpr bool layoutsAreSound() {
    for (std::size_t i = 0; i < kScreenLayouts.size(); ++i) {
        const ScreenLayout& s = kScreenLayouts[i];
        if (screenIndex(s.id) != i) return false;
        // Window, frame and shadow stay on the desktop (rows 2..23).
        if (s.corner.row < 2 || s.corner.row + s.rows + 2 > 23 || s.corner.col + s.cols + 2 > 79)
            return false;
        // Every field lies on a template row, inside the frame.
        for (const FieldPlace& f : focusTable(s.id))
            if (f.row < 1 || f.row > s.rows || f.col < 1 || f.col + f.cells > s.cols + 1) return false;
        if (s.tag.size() + 2 > static_cast<std::size_t>(s.cols)) return false;
    }
    return true;
}
}  // namespace screen_layout_detail
static_assert(screen_layout_detail::layoutsAreSound(),
              "rows in id order, windows inside the desktop, fields inside their windows");
