#pragma once
// Code page 437, the character set of the text display, and Unicode: the one table of glyphs
// and the one way back from a character to its code, for the screens' templates, the terminal,
// typed text, file names and the image tool's text form.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// clang-format off
/// The glyph of every CP437 code. The control codes show the graphic glyphs the display adapter
/// draws for them (0x01 a smiling face, 0x7F a house); 0x00 shows as a blank, 0xFF as a no-break
/// space.
inline constexpr std::array<char32_t, 256> kCp437ToUnicode{
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',  // 0x00
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',  // 0x10
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',  // 0x20
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',  // 0x30
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',  // 0x40
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',  // 0x50
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',  // 0x60
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',  // 0x70
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',  // 0x80
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',  // 0x90
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',  // 0xA0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',  // 0xB0
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',  // 0xC0
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',  // 0xD0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',  // 0xE0
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',  // 0xF0
};
// clang-format on
static_assert(kCp437ToUnicode[0x01] == U'\u263A' && kCp437ToUnicode[0x7F] == U'\u2302');
static_assert(kCp437ToUnicode[0xC9] == U'\u2554' && kCp437ToUnicode[0xDF] == U'\u2580');

constexpr char32_t unicodeFromCp437(std::uint8_t c) {
    return kCp437ToUnicode[c];
}

namespace cp437_detail {

struct Reverse {
    char32_t u;
    std::uint8_t c;
};

// Look-alikes people write for glyphs of the code page, taken as the glyph's code.
inline constexpr std::array<Reverse, 6> kLookAlikes{{
    {U'\u03B2', 0xE1},  // Greek beta for the sharp s
    {U'\u03BC', 0xE6},  // Greek mu for the micro sign
    {U'\u2126', 0xEA},  // ohm sign for omega
    {U'\u2205', 0xED},  // empty set for phi
    {U'\u03D5', 0xED},  // phi symbol for phi
    {U'\u2208', 0xEE},  // element of for epsilon
}};

inline constexpr auto kReverse = [] {
    // 0x00 shows as a blank, which belongs to 0x20; it has no entry.
    std::array<Reverse, 255 + kLookAlikes.size()> r{};
    std::size_t n = 0;
    for (int c = 1; c < 256; ++c)
        r[n++] = {kCp437ToUnicode[static_cast<std::size_t>(c)], static_cast<std::uint8_t>(c)};
    for (const Reverse& a : kLookAlikes) r[n++] = a;
    std::sort(r.begin(), r.end(), [](const Reverse& a, const Reverse& b) { return a.u < b.u; });
    return r;
}();

static_assert(std::adjacent_find(kReverse.begin(), kReverse.end(),
                                 [](const Reverse& a, const Reverse& b) { return a.u == b.u; }) ==
                  kReverse.end(),
              "every character belongs to one code");

}  // namespace cp437_detail

/// The code that shows `u`: its glyph's code, or the code of the glyph a look-alike stands for
/// (Greek beta for the sharp s); none when the code page has neither. ASCII maps to itself,
/// the control-code glyphs to their codes, the blank to 0x20 (never 0x00).
constexpr std::optional<std::uint8_t> cp437FromUnicode(char32_t u) {
    using cp437_detail::kReverse;
    const auto* it = std::lower_bound(kReverse.begin(), kReverse.end(), u,
                                      [](const cp437_detail::Reverse& r, char32_t v) { return r.u < v; });
    if (it == kReverse.end() || it->u != u) return std::nullopt;
    return it->c;
}
