#pragma once
// Compile-time conversion of UTF-8 texts to CP437 bytes, so that the screens' templates can be
// written as they look.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "charset/cp437.h"

namespace cp437_detail {
// Decodes one UTF-8 sequence at s[i]; advances i. Invalid input is a compile error when
// evaluated at compile time.
constexpr char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i);
    if (c < 0x80) return s[i++];
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) throw "bad UTF-8";
    char32_t u = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) u = u << 6 | (b(i + static_cast<std::size_t>(k)) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    return u;
}
}  // namespace cp437_detail

/// One row of W CP437 cells from a UTF-8 text, filled with blanks to W. A text longer
/// than W, or a character outside CP437, does not compile.
template <std::size_t W>
constexpr std::array<std::uint8_t, W> cp437Row(std::string_view text) {
    std::array<std::uint8_t, W> out{};
    out.fill(' ');
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        const int code = unicodeToCp437(cp437_detail::decodeUtf8(text, i));
        if (code < 0) throw "character outside CP437";
        if (n >= W) throw "text longer than its row";
        out[n++] = static_cast<std::uint8_t>(code);
    }
    return out;
}

/// A block of rows of W cells each, stored row after row (the form the box primitives take).
template <std::size_t Rows, std::size_t W>
struct TextBlock {
    std::array<std::uint8_t, Rows * W> cells{};
    static constexpr int rows = static_cast<int>(Rows);
    static constexpr int width = static_cast<int>(W);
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
