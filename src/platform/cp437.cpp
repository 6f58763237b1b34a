#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Index = CP437 code. Printable ASCII is filled in below rather than spelled out.
constexpr std::array<char32_t, 256> kGlyphs = [] {
    std::array<char32_t, 256> g{// 0x00..0x1F: the graphic glyphs the display shows for control codes.
                                U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙',
                                U'♂', U'♀', U'♪', U'♫', U'☼', U'►', U'◄', U'↕', U'‼', U'¶', U'§',
                                U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};
    for (int c = 0x20; c < 0x7F; ++c) g[c] = static_cast<char32_t>(c);
    g[0x7F] = U'⌂';
    constexpr char32_t kHigh[128] = {
        U'Ç',      U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä',
        U'Å',  // 0x80
        U'É',      U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧',
        U'ƒ',  // 0x90
        U'á',      U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«',
        U'»',  // 0xA0
        U'░',      U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛',
        U'┐',  // 0xB0
        U'└',      U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬',
        U'╧',  // 0xC0
        U'╨',      U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐',
        U'▀',  // 0xD0
        U'α',      U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε',
        U'∩',  // 0xE0
        U'≡',      U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■',
        U'\u00A0',  // 0xF0
    };
    for (int i = 0; i < 128; ++i) g[0x80 + i] = kHigh[i];
    return g;
}();

struct Reverse {
    char32_t u;
    std::uint8_t c;
};

// Look-alikes people type for glyphs of the code page (Greek beta for the sharp s, and so on).
constexpr std::array<Reverse, 6> kAliases{{
    {U'\u03B2', 0xE1},  // Greek beta
    {U'\u03BC', 0xE6},  // Greek mu
    {U'\u2126', 0xEA},  // ohm sign
    {U'\u2205', 0xED},  // empty set
    {U'\u03D5', 0xED},  // phi symbol
    {U'\u2208', 0xEE},  // element of
}};

constexpr auto kReverse = [] {
    // 0x00 shows as a blank, which belongs to 0x20; it has no reverse entry.
    std::array<Reverse, 255 + kAliases.size()> r{};
    std::size_t n = 0;
    for (int c = 1; c < 256; ++c) r[n++] = {kGlyphs[c], static_cast<std::uint8_t>(c)};
    for (const Reverse& a : kAliases) r[n++] = a;
    std::sort(r.begin(), r.end(), [](const Reverse& a, const Reverse& b) { return a.u < b.u; });
    return r;
}();

static_assert(std::adjacent_find(kReverse.begin(), kReverse.end(),
                                 [](const Reverse& a, const Reverse& b) { return a.u == b.u; }) ==
                  kReverse.end(),
              "every glyph belongs to one code");

}  // namespace

char32_t unicodeFromCp437(std::uint8_t c) {
    return kGlyphs[c];
}

std::optional<std::uint8_t> cp437FromUnicode(char32_t u) {
    auto it = std::lower_bound(kReverse.begin(), kReverse.end(), u,
                               [](const Reverse& r, char32_t v) { return r.u < v; });
    if (it == kReverse.end() || it->u != u) return std::nullopt;
    return it->c;
}
