#pragma once
// What the shell lends the layers below it: every screen's painter and handler lookup, and
// the global hot keys that the field handlers fall through to. The shell fills one table in
// (`shellRoutines()`) and start-up puts it in the App, so that the forms, menus, dialogs and
// the focus routines reach them without including the shell.

#include "app/field_handler.h"
#include "screen/screen_id.h"

struct ScreenRoutines {
    /// The painter of a screen; nullptr: the window is not painted.
    ScreenPainter (*painterOf)(ScreenId screen) = nullptr;
    /// The handler lookup of a screen; nullptr: the handler stays as it is.
    HandlerLookup (*handlersOf)(ScreenId screen) = nullptr;
    /// The hot keys: screen switches, menus, pager transfers.
    FieldHandler globalKeys = nullptr;
};
