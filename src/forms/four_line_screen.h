#pragma once
// 4-Line display setup (screen 9): the message number length and the handling of the
// control characters BEL, FF, CR and LF.

#include <cstdint>

#include "shell/app.h"

constexpr std::uint8_t kFourLineScreen = 9;
constexpr Cell kFourLineCorner{4, 26};
constexpr int kFourLineFields = 5;

void paintFourLineSetup(App& app);
/// The handler of a field 0..4.
FieldHandler fourLineHandler(int field);
