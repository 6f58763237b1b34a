#pragma once
// The kinds of routine the state refers to: key handlers and the painters and handler
// lookups of the screens.

#include "keys/key_codes.h"

struct App;

/// Receives the next key; may install another handler for the keys after it.
using FieldHandler = void (*)(App&, Key);

/// Paints a screen's window with the image's values (frame, template, values, lines, tag).
using ScreenPainter = void (*)(App&);

/// The FieldHandler of a field of a screen.
using HandlerLookup = FieldHandler (*)(int field);
