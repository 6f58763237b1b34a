#pragma once
// Painting screens by ScreenId, choosing the field handler and the screen switch, through
// the routines the shell lends the App.

#include <cstdint>

#include "app/app.h"

/// Paints the window of a screen through its painter; kNoScreen paints nothing.
void paintScreen(App& app, ScreenId screen);
/// Sets the FieldHandler from ScreenId and field index; under kNoScreen it stays as it is.
void selectFieldHandler(App& app);
/// The field a screen's hot key and its Options item focus: 0, or on the read message
/// display mode screen the field of the current DisplayMode.
std::uint8_t firstFieldOf(const App& app, ScreenId screen);
/// Makes a screen current with the focus on a field: the old window is painted again with
/// the inactive frame, the new one over everything with the active frame.
void switchScreen(App& app, ScreenId screen, std::uint8_t field);
/// After a pager transfer or an image change: the current window with the image's values,
/// its help panel and its focus.
void repaintCurrentScreen(App& app);

/// The global hot keys, where every field handler sends the keys it does not use.
void passToGlobalKeys(App& app, Key key);
