#pragma once
// The ten screens: what paints each window and which handler each of its fields gets.
// Where the windows lie and their hot keys are in screen/screen_layout.h.

#include "app/app.h"

struct ScreenInfo {
    ScreenId id;
    ScreenPainter painter;
    HandlerLookup handlerFor;
};

/// The row of a screen, or nullptr for kNoScreen.
const ScreenInfo* screenInfo(ScreenId screen);

/// The painters, handler lookups and hot keys for `App::routines`.
const ScreenRoutines* shellRoutines();
