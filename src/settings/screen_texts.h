#pragma once
// The value texts of the editing screens, taken from the screens' own tables and turned into
// text for the command line (UTF-8, padding kept as the screen writes it).

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "screen/text_block.h"

/// CP437 cells as UTF-8.
std::string cellsText(const std::uint8_t* cells, std::size_t count);

/// Each row of a screen's table of texts (an array of rows of cells) as UTF-8.
template <typename Table>
std::vector<std::string> screenRows(const Table& table) {
    std::vector<std::string> out;
    out.reserve(std::size(table));
    for (const auto& row : table) out.push_back(cellsText(row.data(), row.size()));
    return out;
}

template <std::size_t R, std::size_t W>
std::vector<std::string> screenRows(const TextBlock<R, W>& block) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < R; ++r) out.push_back(cellsText(&block.cells[r * W], W));
    return out;
}
