#pragma once
// Moving the focus between the fields of a screen, and the arrow keys of the map screens.

#include <cstdint>
#include <optional>

#include "shell/app.h"

/// A move within a row of a map screen: the help panel stays as it is.
void moveFocusWithinRow(App& app, std::uint8_t field);
/// Every other move: the help panel is hidden first and shown again for the new field.
void moveFocus(App& app, std::uint8_t field);

/// The field an arrow key (by scan code) leads to from a map field, if it is an arrow.
std::optional<int> mapNavigationTarget(int field, std::uint8_t scan);
/// The arrow keys of the map screens; other keys go to globalKeys.
void mapNavigation(App& app, Key key);
