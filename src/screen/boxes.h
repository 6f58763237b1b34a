#pragma once
// The two box primitives with their drop shadows, and the screen windows' colours and tags.

#include <cstdint>
#include <span>

#include "screen/screen.h"
#include "screen/screen_id.h"

/// Frame attribute: active (entry 8) for the current screen's window, else inactive (9).
void setWindowColours(Screen& s, ScreenId window, ScreenId current);
/// A screen's hot-key tag in the top border of its window from window column 2, characters
/// only (it keeps the frame attribute).
void putWindowTag(Screen& s, ScreenId window);
/// A double-line frame round n rows of w characters (text row after row), with a shadow.
void drawWindow(Screen& s, Cell corner, int rows, int width, std::span<const std::uint8_t> text);
/// n rows of w characters without a frame, with a shadow.
void drawPlainBox(Screen& s, Cell corner, int rows, int width, std::span<const std::uint8_t> text);
