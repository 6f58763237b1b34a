#pragma once
// Power ON display title (screen 7): what the pager shows when it is switched on, and the
// user's own 14-character title.

#include <cstdint>

#include "shell/app.h"

constexpr std::uint8_t kPowerOnTitleScreen = 7;
constexpr Cell kPowerOnTitleCorner{3, 21};
constexpr int kPowerOnTitleFields = 15;

void paintPowerOnTitle(App& app);
/// The handler of a field 0..14: the type handler on field 0, the text handler on 1..14.
FieldHandler powerOnTitleHandler(int field);
