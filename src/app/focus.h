#pragma once
// The focus highlight, the help panel of the focused field and the moves between fields.
// The highlight and the panel do nothing while
// ScreenId is not a screen (a pull-down menu is open); the help panel operations act on the
// mode fields of the map screens only.

#include <cstdint>

#include "app/app.h"

/// Paints the focused field's cells with the focus attribute, characters unchanged.
void showFocus(App& app);
/// Paints them with the field's normal attribute.
void clearFocus(App& app);
/// Saves the cover of the focused field's panel kind and draws the panel.
void showHelpPanel(App& app);
/// Puts back the cover saved for the focused field's kind; run it before the field index
/// changes and before anything else draws over the panel.
void hideHelpPanel(App& app);

/// A move within a row of a map screen: the help panel stays as it is.
void moveFocusWithinRow(App& app, std::uint8_t field);
/// Every other move: the help panel is hidden first and shown again for the new field.
void moveFocus(App& app, std::uint8_t field);
