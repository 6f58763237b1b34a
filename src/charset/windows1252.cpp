#include "charset/windows1252.h"

#include <array>

#include "charset/utf8.h"

namespace {

// 0x80..0x9F; 0 where the code page defines nothing. Every other byte is its Latin-1 character.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::optional<char32_t> unicodeFromWindows1252(std::uint8_t byte) {
    if (byte < 0x80 || byte > 0x9F) return char32_t{byte};
    const char32_t u = kHighControls[byte - 0x80u];
    if (u == 0) return std::nullopt;
    return u;
}

bool windows1252ToUtf8(std::string_view text, std::string* out, std::size_t* undefinedAt) {
    out->clear();
    out->reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::optional<char32_t> u = unicodeFromWindows1252(static_cast<std::uint8_t>(text[i]));
        if (!u) {
            *undefinedAt = i;
            return false;
        }
        appendUtf8(*out, *u);
    }
    return true;
}
