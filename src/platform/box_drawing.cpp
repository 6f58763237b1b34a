/*
 * Looks a box drawing character up in one table of families, searched from the top; both public
 * functions rest on that search, so a character added to the table is served by both.
 */
#include "platform/box_drawing.h"

#include <array>
#include <string_view>

namespace {

struct LineFamily {
    char letter;
    std::u32string_view chars;  // light, then double and mixed weights
};

// The light form must stay first in each row, because lightLineOf returns the front character.
constexpr std::array kLineFamilies{
    LineFamily{'q', U"\u2500\u2550"},
    LineFamily{'x', U"\u2502\u2551"},
    LineFamily{'l', U"\u250C\u2554\u2552\u2553"},
    LineFamily{'k', U"\u2510\u2557\u2555\u2556"},
    LineFamily{'m', U"\u2514\u255A\u2558\u2559"},
    LineFamily{'j', U"\u2518\u255D\u255B\u255C"},
    LineFamily{'t', U"\u251C\u2560\u255E\u255F"},
    LineFamily{'u', U"\u2524\u2563\u2561\u2562"},
    LineFamily{'w', U"\u252C\u2566\u2564\u2565"},
    LineFamily{'v', U"\u2534\u2569\u2567\u2568"},
    LineFamily{'n', U"\u253C\u256C\u256A\u256B"},
};

const LineFamily* familyOf(char32_t c) {
    for (const LineFamily& f : kLineFamilies)
        if (f.chars.find(c) != std::u32string_view::npos) return &f;
    return nullptr;
}

}  // namespace

char lineDrawingLetter(char32_t c) {
    const LineFamily* f = familyOf(c);
    return f ? f->letter : '\0';
}

char32_t lightLineOf(char32_t c) {
    const LineFamily* f = familyOf(c);
    // U+2554 gives its family's front, U+250C; U+250C is itself the front and gives 0.
    return f && f->chars.front() != c ? f->chars.front() : 0;
}
