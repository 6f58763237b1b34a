#pragma once
// The fixed geometry of every pop-up kind, the fixed save areas of the link boxes, and the
// highlight bar of the pull-down menus.

#include <array>
#include <cstdint>
#include <span>

#include "screen/attribute_table.h"
#include "screen/save_areas.h"
#include "screen/screen.h"

enum class PopupKind : std::uint8_t {
    fileMenu,
    optionsMenu,
    programMenu,
    systemMenu,
    browser,
    readBox,   ///< also the message boxes of the title files
    writeBox,  ///< also its failure box
    alertingTypeHelp,
    dataFeatureHelp,
    messageTypeHelp,
};

/// Which of the save areas a pop-up kind uses.
enum class AreaKind : std::uint8_t { menu, browser, readBox, writeBox, help };

constexpr std::size_t areaBytes(AreaKind a) {
    switch (a) {
        case AreaKind::menu:
            return decltype(SaveAreas::menu)::kBytes;
        case AreaKind::browser:
            return decltype(SaveAreas::browser)::kBytes;
        case AreaKind::readBox:
            return decltype(SaveAreas::readBox)::kBytes;
        case AreaKind::writeBox:
            return decltype(SaveAreas::writeBox)::kBytes;
        case AreaKind::help:
            return decltype(SaveAreas::help)::kBytes;
    }
    return 0;
}

struct PopupGeometry {
    PopupKind kind;
    AreaKind area;
    Cell corner;  ///< top-left cell of the box (of its frame for a framed box)
    int rows;     ///< text rows
    int cols;     ///< text columns
    bool framed;  ///< drawn with drawWindow (double frame) rather than drawPlainBox
    Attr text, shadow;
    Attr frame = kAttrBoxFrame;  ///< framed boxes only

    /// The box with its shadow: one row and column more, two more again for a frame.
    constexpr Rect cover() const {
        const int extra = framed ? 3 : 1;
        return {corner, rows + extra, cols + extra};
    }
};

inline constexpr std::array kPopups{
    PopupGeometry{PopupKind::fileMenu, AreaKind::menu, {2, 1}, 16, 28, false, kAttrMenuText, kAttrMenuShadow},
    PopupGeometry{
        PopupKind::optionsMenu, AreaKind::menu, {2, 7}, 16, 39, false, kAttrMenuText, kAttrMenuShadow},
    PopupGeometry{
        PopupKind::programMenu, AreaKind::menu, {2, 16}, 9, 36, false, kAttrMenuText, kAttrMenuShadow},
    PopupGeometry{
        PopupKind::systemMenu, AreaKind::menu, {2, 25}, 8, 34, false, kAttrMenuText, kAttrMenuShadow},
    PopupGeometry{
        PopupKind::browser, AreaKind::browser, {3, 30}, 15, 46, false, kAttrMenuText, kAttrMenuShadow},
    PopupGeometry{PopupKind::readBox, AreaKind::readBox, {17, 21}, 4, 36, true, kAttrBoxText, kAttrBoxShadow},
    PopupGeometry{
        PopupKind::writeBox, AreaKind::writeBox, {16, 17}, 4, 46, true, kAttrBoxText, kAttrBoxShadow},
    PopupGeometry{
        PopupKind::alertingTypeHelp, AreaKind::help, {3, 12}, 6, 52, false, kAttrHelpText, kAttrHelpShadow},
    PopupGeometry{
        PopupKind::dataFeatureHelp, AreaKind::help, {3, 12}, 6, 51, false, kAttrHelpText, kAttrHelpShadow},
    PopupGeometry{
        PopupKind::messageTypeHelp, AreaKind::help, {2, 12}, 8, 57, false, kAttrHelpText, kAttrHelpShadow},
};

constexpr const PopupGeometry& popupGeometry(PopupKind k) {
    return kPopups[static_cast<std::size_t>(k)];
}

constexpr bool popupTableIsSound() {
    for (std::size_t i = 0; i < kPopups.size(); ++i) {
        const PopupGeometry& p = kPopups[i];
        if (static_cast<std::size_t>(p.kind) != i) return false;
        if (static_cast<std::size_t>(p.cover().bytes()) > areaBytes(p.area)) return false;
        const Rect c = p.cover();
        if (c.corner.row < 0 || c.corner.col < 0 || c.corner.row + c.rows > kScreenRows ||
            c.corner.col + c.cols > kScreenCols)
            return false;
    }
    return true;
}
static_assert(popupTableIsSound(), "every pop-up fits its save area and the screen, in kind order");
static_assert(popupGeometry(PopupKind::optionsMenu).cover().bytes() == 1360);
static_assert(popupGeometry(PopupKind::readBox).cover() == Rect{{17, 21}, 7, 39});
static_assert(popupGeometry(PopupKind::writeBox).cover() == Rect{{16, 17}, 7, 49});
static_assert(popupGeometry(PopupKind::messageTypeHelp).cover() == Rect{{2, 12}, 9, 58});

/// A pull-down menu: its box, its title cells on the menu bar and its highlight bar.
struct MenuGeometry {
    PopupKind box;
    int titleFirstCol, titleLastCol;  ///< on row 1
    Cell bar;                         ///< bar of item 0; item i is i rows lower
    int barCells;
};

constexpr int kMenuCount = 4;  ///< 0 File, 1 Options, 2 Program, 3 System
inline constexpr std::array<MenuGeometry, kMenuCount> kMenus{{
    {PopupKind::fileMenu, 1, 4, {3, 2}, 26},
    {PopupKind::optionsMenu, 7, 13, {3, 8}, 37},
    {PopupKind::programMenu, 16, 22, {3, 17}, 34},
    {PopupKind::systemMenu, 25, 30, {3, 26}, 32},
}};
constexpr int kMenuTitleRow = 1;
// The bar covers every inner cell of its menu row: one frame cell on each side.
static_assert(kMenus[1].barCells == popupGeometry(PopupKind::optionsMenu).cols - 2);

/// Draws a pop-up kind's box at its place in its own colours: rows x cols characters of
/// text, framed or plain as the kind is. The caller has saved the area under it.
void drawPopup(Screen& s, PopupKind kind, std::span<const std::uint8_t> text);

/// Saves and restores of the two link box areas, whose rectangles are fixed.
void saveReadBoxArea(Screen& s, SaveAreas& areas);
void restoreReadBoxArea(Screen& s, SaveAreas& areas);
void saveWriteBoxArea(Screen& s, SaveAreas& areas);
void restoreWriteBoxArea(Screen& s, SaveAreas& areas);

/// The attribute bytes of item's bar cells of a menu: entry 18 when on, entry 17 when off;
/// the characters stay.
void drawBar(Screen& s, int menu, int item, bool on);
/// The same for any bar: cells cells from a first cell (the file browser's list uses it).
void drawBar(Screen& s, Cell first, int cells, bool on);
