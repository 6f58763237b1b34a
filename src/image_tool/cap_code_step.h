#pragma once
// The next cap code of a series, stepped exactly as F3 steps it: an Insert key handed to
// the map screen's address field, so the digits and the 21-bit range rule are the screen's.

#include <cstdint>

#include "app/app.h"

/// Steps the address of the slot (0..5) of the map (0..2) in app.working; returns it.
std::uint32_t stepCapCode(App& app, int map, int slot);
