#pragma once
// Where the file browser's window, Name box and list slots stand on the screen.

#include "screen/popup_windows.h"
#include "screen/text_block.h"
#include "screen/text_screen.h"

inline constexpr const PopupGeometry& kBrowserWindow = popupGeometry(PopupKind::browser);
constexpr int kBrowserRows = kBrowserWindow.rows;
constexpr int kBrowserCols = kBrowserWindow.cols;

constexpr Cell kNameBox{4, 31};
constexpr int kNameBoxCells = 8;

/// Slot (row r, column k) stands at row 7 + r from column 31 + 15k: a bracket cell, 12
/// name cells, a bracket cell.
constexpr Cell kFirstSlot{7, 31};
constexpr int kSlotStride = 15;
constexpr int kSlotNameCells = 12;

constexpr Cell slotCell(int row, int column) {
    return kFirstSlot + Cell{row, column * kSlotStride};
}
constexpr Cell slotNameCell(int row, int column) {
    return slotCell(row, column) + Cell{0, 1};
}

// The frames of the Name box and of the list box are part of the window's text, and the
// scroll bar at the foot is only a picture.
inline constexpr auto kBrowserText = textBlock<kBrowserCols>(
    "┌─ Name ─┐", "│        │", "└────────┘", "┌────────────────────────────────────────────┐",
    "│                                            │", "│                                            │",
    "│                                            │", "│                                            │",
    "│                                            │", "│                                            │",
    "│                                            │", "│                                            │",
    "│                                            │", "│                                            │",
    "└───── ▓░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ ─────┘");
static_assert(kBrowserText.rows == kBrowserRows);

/// The foot of the list box, where the scroll bar picture stands: in its place when the search
/// budget cut the list.
constexpr Cell kListFoot{17, 30};
inline constexpr auto kListCutFoot = cp437Row<kBrowserCols>("└───────── List cut: too many names ─────────┘");
static_assert(kBrowserWindow.cover().bytes() == 1504);
static_assert(slotCell(9, 2) + Cell{0, kSlotNameCells + 1} == Cell{16, 74});
