#pragma once
// The screens' texts as compile-time rows and blocks of CP437 cells, so that templates can be
// written in the source as they look.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "charset/cp437.h"
#include "charset/utf8.h"

/// One row of W CP437 cells from a UTF-8 text, filled with blanks to W. A text longer than W,
/// bytes that are no UTF-8 or a character outside CP437 do not compile.
template <std::size_t W>
constexpr std::array<std::uint8_t, W> cp437Row(std::string_view text) {
    std::array<std::uint8_t, W> out{};
    out.fill(' ');
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> u = nextUtf8(text, &i);
        if (!u) throw "bad UTF-8";
        const std::optional<std::uint8_t> code = cp437FromUnicode(*u);
        if (!code) throw "character outside CP437";
        if (n >= W) throw "text longer than its row";
        out[n++] = *code;
    }
    return out;
}

/// Where the cell of row r, column c stands in rows of `width` cells stored row after row; the
/// sum is taken in the index type, so no int product can overflow on the way.
constexpr std::size_t cellIndex(int r, int c, int width) {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c);
}

/// A block of rows of W cells each, stored row after row (the form the box primitives take).
template <std::size_t Rows, std::size_t W>
struct TextBlock {
    std::array<std::uint8_t, Rows * W> cells{};
    static constexpr int rows = static_cast<int>(Rows);
    static constexpr int width = static_cast<int>(W);

    /// The cell of row r, column c, both counted from 0.
    constexpr std::uint8_t& cell(int r, int c) { return cells[cellIndex(r, c, width)]; }
    constexpr const std::uint8_t& cell(int r, int c) const { return cells[cellIndex(r, c, width)]; }
};

template <std::size_t W, typename... Texts>
constexpr TextBlock<sizeof...(Texts), W> textBlock(Texts... texts) {
    TextBlock<sizeof...(Texts), W> block{};
    std::size_t r = 0;
    for (std::string_view t : {std::string_view(texts)...}) {
        const auto row = cp437Row<W>(t);
        for (std::size_t c = 0; c < W; ++c) block.cells[r * W + c] = row[c];
        ++r;
    }
    return block;
}
