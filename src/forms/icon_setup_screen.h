#pragma once
// Icon display setup (screen 5): the reception icon trigger timing of each map, the public
// data bank icon and the paging source tone display timing.

#include <cstdint>

#include "shell/app.h"

constexpr std::uint8_t kIconSetupScreen = 5;
constexpr Cell kIconSetupCorner{3, 11};
constexpr int kIconSetupFields = 5;

void paintIconSetup(App& app);
/// The handler of a field 0..4.
FieldHandler iconSetupHandler(int field);
