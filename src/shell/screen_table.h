#pragma once
// The ten screens: what paints each window and which handler each of its fields gets.
// Where the windows lie and their hot keys are in screen/screen_layout.h.

#include <cstdint>
#include <span>

#include "app/app.h"

struct ScreenInfo {
    std::uint8_t id;
    ScreenPainter painter;     ///< nullptr: the window is not painted
    HandlerLookup handlerFor;  ///< nullptr: selectFieldHandler leaves the handler unchanged
};

/// The row of a screen, or nullptr for a value outside 0..9.
const ScreenInfo* screenInfo(std::uint8_t screenId);
std::span<const ScreenInfo> screenTable();

/// The painters, handler lookups and hot keys for `App::routines`.
const ScreenRoutines* shellRoutines();
