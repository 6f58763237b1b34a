#pragma once
// Painting screens by ScreenId, the field-handler table and the screen switch.

#include <cstdint>

#include "shell/app.h"

/// Paints the window of a screen (0..9); other values paint nothing.
void paintScreen(App& app, std::uint8_t screenId);
/// Sets the FieldHandler from ScreenId and field index.
void selectFieldHandler(App& app);
