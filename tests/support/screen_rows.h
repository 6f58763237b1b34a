#pragma once
// Reading rows of the text screen back in a form that failure messages show plainly: the
// characters as UTF-8, the attributes as one letter per cell.

#include <span>
#include <string>
#include <string_view>

#include "app/app.h"

/// Characters of a row from a column, as UTF-8 (CP437 glyphs).
std::string utf8Row(const App& app, int row, int col, int count);

/// Attributes of a row from a column, one letter per cell for the window attributes of the
/// table in use: F active frame, I inactive frame, T template text, V value, * focus,
/// M map number, S window shadow, C chosen, G message type, D desktop; '?' for any other.
std::string attrLetters(const App& app, int row, int col, int count);

/// Checks a painted window row by row from its corner: the characters of each row against
/// `text` (UTF-8, `width` cells), the attribute letters against `attrs`, the top row `width`
/// cells and every row below one more for the shadow at its right.
void expectWindow(const App& app, Cell corner, int width, std::span<const char* const> text,
                  std::span<const std::string> attrs);
