/*
 * Draws pop-ups from the fixed geometry table, saves and restores the cells under the link boxes,
 * and moves the menu highlight. Saving and restoring take their rectangle from the same cover(),
 * so shadow and frame are included both times. The save must come before drawPopup, which
 * overwrites those cells.
 */
#include "screen/popup_windows.h"

#include <cassert>

#include "screen/boxes.h"

void drawPopup(Screen& s, PopupKind kind, std::span<const std::uint8_t> text) {
    const PopupGeometry& g = popupGeometry(kind);
    assert(text.size() == static_cast<std::size_t>(g.rows * g.cols));
    // These colours stay in s.box afterwards, so setWindowColours must run again before a screen
    // window is drawn.
    s.box.text = s.attr(g.text);
    s.box.shadow = s.attr(g.shadow);
    if (g.framed) {
        s.box.frame = s.attr(g.frame);
        drawWindow(s, g.corner, g.rows, g.cols, text);
    } else {
        drawPlainBox(s, g.corner, g.rows, g.cols, text);
    }
}

void saveReadBoxArea(Screen& s, SaveAreas& areas) {
    saveArea(s.text, areas.readBox, popupGeometry(PopupKind::readBox).cover());
}
void restoreReadBoxArea(Screen& s, SaveAreas& areas) {
    restoreArea(s.text, areas.readBox, popupGeometry(PopupKind::readBox).cover());
}
void saveWriteBoxArea(Screen& s, SaveAreas& areas) {
    saveArea(s.text, areas.writeBox, popupGeometry(PopupKind::writeBox).cover());
}
void restoreWriteBoxArea(Screen& s, SaveAreas& areas) {
    restoreArea(s.text, areas.writeBox, popupGeometry(PopupKind::writeBox).cover());
}

void drawBar(Screen& s, int menu, int item, bool on) {
    const MenuGeometry& m = kMenus[static_cast<std::size_t>(menu)];
    // Item 2 of the Options menu gives row 3 + 2 = 5, from column 8 over 37 cells.
    drawBar(s, m.bar + Cell{item, 0}, m.barCells, on);
}

void drawBar(Screen& s, Cell first, int cells, bool on) {
    const std::uint8_t a = s.attr(on ? kAttrMenuHighlight : kAttrMenuText);
    for (int i = 0; i < cells; ++i) s.text.putAttr(first + Cell{0, i}, a);
}
