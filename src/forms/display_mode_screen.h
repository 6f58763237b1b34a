#pragma once
// Read message display mode: the table of the sixteen modes; moving along it chooses the mode.

#include <cstdint>

#include "app/app.h"

void paintDisplayMode(App& app);
/// The handler of a field 0..15: one for all sixteen.
FieldHandler displayModeHandler(int field);
