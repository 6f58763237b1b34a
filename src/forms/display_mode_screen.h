#pragma once
// Read message display mode (screen 3): the table of the sixteen modes; moving along it
// chooses the mode.

#include <cstdint>

#include "app/app.h"

constexpr std::uint8_t kDisplayModeScreen = 3;
constexpr Cell kDisplayModeCorner{3, 1};

void paintDisplayMode(App& app);
/// The handler of a field 0..15: one for all sixteen.
FieldHandler displayModeHandler(int field);
