#pragma once
// The ten screens: what paints each window and which handler each of its fields gets.
// Where the windows lie and their hot keys are in screen/screen_layout.h.

#include <span>

#include "app/app.h"

struct ScreenInfo {
    ScreenId id;
    ScreenPainter painter;     ///< nullptr: the window is not painted
    HandlerLookup handlerFor;  ///< nullptr: selectFieldHandler leaves the handler unchanged
};

/// The row of a screen, or nullptr for kNoScreen.
const ScreenInfo* screenInfo(ScreenId screen);
std::span<const ScreenInfo> screenTable();

/// The painters, handler lookups and hot keys for `App::routines`.
const ScreenRoutines* shellRoutines();
