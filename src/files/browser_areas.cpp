/*
 * Copies rectangles of the screen into byte areas and back, so that a window can be drawn over
 * them and removed again. Each cell takes two bytes, character then attribute, row by row, and
 * both directions must keep that order. An area holds one copy, so a second save replaces the
 * first.
 */
#include "files/browser_areas.h"

#include <span>

#include "files/browser_layout.h"

namespace {
// The message box of the title files covers the read box area: 7 rows x 39 columns.
constexpr Rect kMessageBoxCover{{17, 21}, 7, 39};

// The caller's area must have room for rows x cols x 2 bytes: 7 x 39 x 2 = 546 for the message
// box.
void copyOut(const TextScreen& screen, std::span<std::uint8_t> area, Rect r) {
    std::size_t at = 0;
    for (int row = 0; row < r.rows; ++row)
        for (int col = 0; col < r.cols; ++col) {
            const Cell c = r.corner + Cell{row, col};
            area[at++] = screen.ch(c);
            area[at++] = screen.attr(c);
        }
}

void copyIn(TextScreen& screen, std::span<const std::uint8_t> area, Rect r) {
    std::size_t at = 0;
    for (int row = 0; row < r.rows; ++row)
        for (int col = 0; col < r.cols; ++col) {
            screen.put(r.corner + Cell{row, col}, area[at], area[at + 1]);
            at += 2;
        }
}
}  // namespace

void saveBrowserArea(App& app) {
    copyOut(app.screen.text, app.areas.browser.bytes, kBrowserCover);
}
void restoreBrowserArea(App& app) {
    copyIn(app.screen.text, app.areas.browser.bytes, kBrowserCover);
}
void saveMessageBoxArea(App& app) {
    copyOut(app.screen.text, app.areas.readBox.bytes, kMessageBoxCover);
}
void restoreMessageBoxArea(App& app) {
    copyIn(app.screen.text, app.areas.readBox.bytes, kMessageBoxCover);
}

void paintBar(App& app, Cell first, int cells, bool on) {
    const std::uint8_t a = app.screen.attr(on ? kAttrMenuHighlight : kAttrMenuText);
    for (int i = 0; i < cells; ++i) app.screen.text.putAttr(first + Cell{0, i}, a);
}
