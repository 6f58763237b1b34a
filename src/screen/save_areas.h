#pragma once
// Static save areas for the cells under pop-ups, restored last in, first out.

#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <type_traits>

#include "screen/text_screen.h"

/// A rectangle of cells: corner, rows, columns.
struct Rect {
    Cell corner;
    int rows = 0;
    int cols = 0;
    constexpr int bytes() const { return rows * cols * 2; }
    constexpr bool operator==(const Rect&) const = default;
};

/// One fixed buffer of saved cells, stored row after row (character, attribute) with no gaps.
/// It remembers the rectangle it holds until that rectangle is put back.
template <std::size_t Bytes>
struct SaveArea {
    static constexpr std::size_t kBytes = Bytes;
    std::array<std::uint8_t, Bytes> bytes{};
    Rect held{};
    bool holding = false;
};

// The screen the program started on needs no area here: the terminal keeps it (its
// alternate screen).
struct SaveAreas {
    SaveArea<1600> menu;
    SaveArea<1600> browser;
    SaveArea<912> readBox;
    SaveArea<912> writeBox;
    SaveArea<1312> help;
};
// Held by value in the App: fixed buffers, nothing to allocate or free.
static_assert(std::is_trivially_copyable_v<SaveAreas>);
static_assert(sizeof(SaveAreas) >= 1600 + 1600 + 912 + 912 + 1312);

namespace save_area_detail {
void copyOut(const TextScreen& screen, std::span<std::uint8_t> area, Rect r);
void copyIn(TextScreen& screen, std::span<const std::uint8_t> area, Rect r);
}  // namespace save_area_detail

/// Copies the rectangle from the screen into the area. An area is never saved into again
/// before it has been restored.
template <std::size_t Bytes>
void saveArea(const TextScreen& screen, SaveArea<Bytes>& area, Rect r) {
    assert(!area.holding);
    save_area_detail::copyOut(screen, area.bytes, r);
    area.held = r;
    area.holding = true;
}

/// Copies the area back into the rectangle it was saved from. Returns false, and leaves the
/// screen alone, when the area holds nothing: putting back cells saved for an earlier pop-up
/// would paint stale cells over the screen.
template <std::size_t Bytes>
bool restoreArea(TextScreen& screen, SaveArea<Bytes>& area, [[maybe_unused]] Rect r) {
    if (!area.holding) return false;
    assert(r == area.held);
    save_area_detail::copyIn(screen, area.bytes, area.held);
    area.holding = false;
    return true;
}
