#pragma once
// The 80 x 25 text display: a CP437 character and an attribute byte per cell, laid out
// as the display buffer is (row x 160 + column x 2).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kScreenBytes = kScreenRows * kScreenCols * 2;

/// A position on the screen, (row, column) from 0.
struct Cell {
    int row = 0;
    int col = 0;
    constexpr Cell operator+(Cell o) const { return {row + o.row, col + o.col}; }
    constexpr bool operator==(const Cell&) const = default;
};

struct TextScreen {
    std::array<std::uint8_t, kScreenBytes> bytes{};

    static constexpr std::size_t offset(Cell c) {
        return (static_cast<std::size_t>(c.row) * kScreenCols + static_cast<std::size_t>(c.col)) * 2;
    }
    std::uint8_t ch(Cell c) const { return bytes[offset(c)]; }
    std::uint8_t attr(Cell c) const { return bytes[offset(c) + 1]; }
    void put(Cell c, std::uint8_t character, std::uint8_t attribute) {
        bytes[offset(c)] = character;
        bytes[offset(c) + 1] = attribute;
    }
    void putChar(Cell c, std::uint8_t character) { bytes[offset(c)] = character; }
    void putAttr(Cell c, std::uint8_t attribute) { bytes[offset(c) + 1] = attribute; }

    /// Characters of one row, columns [col, col + n), as CP437 bytes.
    template <std::size_t N>
    void rowText(Cell from, std::array<char, N>& out) const {
        for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<char>(ch({from.row, from.col + int(i)}));
    }
};
