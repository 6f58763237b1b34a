#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "charset/cp437.h"

namespace {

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
    for (int c = 1; c < 256; ++c)
        r[n++] = {kCp437ToUnicode[static_cast<std::size_t>(c)], static_cast<std::uint8_t>(c)};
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
    return kCp437ToUnicode[c];
}

std::optional<std::uint8_t> cp437FromUnicode(char32_t u) {
    auto it = std::lower_bound(kReverse.begin(), kReverse.end(), u,
                               [](const Reverse& r, char32_t v) { return r.u < v; });
    if (it == kReverse.end() || it->u != u) return std::nullopt;
    return it->c;
}
