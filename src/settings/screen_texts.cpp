/*
 * Maps each CP437 cell to its Unicode character and appends it as UTF-8.
 */
#include "settings/screen_texts.h"

#include "charset/cp437.h"
#include "charset/utf8.h"

std::string cellsText(const std::uint8_t* cells, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) appendUtf8(out, unicodeFromCp437(cells[i]));
    return out;
}
