#pragma once
// The ten screens: where each window lies, what paints it, which handler each of its fields
// gets, its tag and its hot key.

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/app.h"

/// Paints a screen's window with the image's values (frame, template, values, lines, tag).
using ScreenPainter = void (*)(App&);
/// The FieldHandler of a field of the screen.
using HandlerLookup = FieldHandler (*)(int field);

struct ScreenInfo {
    std::uint8_t id;
    ScreenPainter painter;     ///< nullptr: the window is not painted
    HandlerLookup handlerFor;  ///< nullptr: selectFieldHandler leaves the handler unchanged
    Cell corner;               ///< top-left frame corner, the window origin
    int rows, cols;            ///< template text inside the frame
    std::string_view tag;      ///< written into the top border from window column 2
    Key hotKey;
    bool startsAtDisplayMode = false;  ///< the hot key focuses the field of the current DisplayMode
};

/// The row of a screen, or nullptr for a value outside 0..9.
const ScreenInfo* screenInfo(std::uint8_t screenId);
std::span<const ScreenInfo> screenTable();

/// The handler table of the map screens: flag and address in row 0, then the rows of
/// alerting types, data features and message types of the modes A to D.
FieldHandler mapFieldHandler(int field);
