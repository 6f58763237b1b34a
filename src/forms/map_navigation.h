#pragma once
// The arrow keys of the map screens.

#include <cstdint>
#include <optional>

#include "app/app.h"

/// The field an arrow key (by scan code) leads to from a map field, if it is an arrow.
std::optional<int> mapNavigationTarget(int field, std::uint8_t scan);

/// The arrow keys of the map screens; other keys go to the global hot keys.
void mapNavigation(App& app, Key key);
