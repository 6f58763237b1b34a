#pragma once
// Static save areas for the cells under pop-ups, restored last in, first out.

#include <array>
#include <cstdint>

#include "screen/text_screen.h"

/// A rectangle of cells: corner, rows, columns.
struct Rect {
    Cell corner;
    int rows = 0;
    int cols = 0;
};

template <std::size_t Bytes>
struct SaveArea {
    std::array<std::uint8_t, Bytes> bytes{};
};

struct SaveAreas {
    SaveArea<4000> savedScreen;
    SaveArea<1600> menu;
    SaveArea<1600> browser;
    SaveArea<912> readBox;
    SaveArea<912> writeBox;
    SaveArea<1312> help;
};
