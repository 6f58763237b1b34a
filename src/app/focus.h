#pragma once
// The focus highlight, the help panel of the focused field and the moves between fields.
// The highlight and the panel do nothing while ScreenId is not a screen (a pull-down menu is
// open); the help panel operations act on the mode fields of the map screens only.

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

/// The ways the focus goes to a field. Every focus change takes the same steps in the same
/// order, each way leaving some out: hide the old field's help panel, clear its highlight,
/// change the field (and the screen: paint the old window again, then the new one), show
/// the new field's panel, select its handler, show its highlight.
enum class FocusChange : std::uint8_t {
    withinRow,  ///< along a row of fields: the help panel, which follows the row, stays as it is
    field,      ///< to another field of the screen: the panel is hidden and shown again
    screen,     ///< to a field of a screen made current (the same one too): the old window is
                ///< painted again with the inactive frame, the new one over everything; the
                ///< painters leave no highlight to clear
};
/// Moves the focus to a field of a screen, which is the current one unless the change is
/// FocusChange::screen. A screen change to kNoScreen does nothing.
void changeFocus(App& app, ScreenId screen, std::uint8_t field, FocusChange how);

/// A move within a row of a map screen: the help panel stays as it is.
void moveFocusWithinRow(App& app, std::uint8_t field);
/// Every other move: the help panel is hidden first and shown again for the new field.
void moveFocus(App& app, std::uint8_t field);
