#pragma once
// What the shell lends the layers below it: every screen's painter and handler lookup, and
// the global hot keys that the field handlers fall through to. The shell fills one table in
// (`shellRoutines()`) and start-up puts it in the App, so that the forms, menus, dialogs and
// the focus routines reach them without including the shell.

#include <cstdint>

#include "app/field_handler.h"

struct ScreenRoutines {
    /// The painter of a screen 0..9; nullptr: the window is not painted.
    ScreenPainter (*painterOf)(std::uint8_t screenId) = nullptr;
    /// The handler lookup of a screen 0..9; nullptr: the handler stays as it is.
    HandlerLookup (*handlersOf)(std::uint8_t screenId) = nullptr;
    /// The hot keys: screen switches, menus, pager transfers.
    FieldHandler globalKeys = nullptr;
};
