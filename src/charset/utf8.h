#pragma once
// UTF-8, the form of text outside the screen: typed text, file names on the disk, the image
// tool's text form and printouts, the screens' templates in the source.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// What the bytes at the start of a text are.
struct Utf8Step {
    enum class Kind {
        character,   ///< `length` bytes (1 to 4) that are the one well-formed form of `u`.
        invalid,     ///< `length` bytes (at least 1) that make no character: drop them, decode on.
        incomplete,  ///< All the bytes (`length`) begin a character that more bytes may finish.
    };
    Kind kind;
    int length;
    char32_t u = 0;  // for `character` only
};

/// Decodes the character at the start of `bytes` (not empty). Well-formed means the shortest
/// form, no surrogate (U+D800..U+DFFF) and nothing above U+10FFFF. Anything else is refused at
/// the first byte that cannot continue a well-formed character: an invalid part is a lone byte
/// (a stray continuation byte, or one that never starts a character: 0xC0, 0xC1, 0xF5 and up)
/// or a start cut short, and the byte that cut it begins the next step. So the lead byte of an
/// overlong form or of a surrogate goes alone, and its continuation bytes one by one as stray.
constexpr Utf8Step decodeUtf8(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned lead = at(0);
    if (lead < 0x80) return {Utf8Step::Kind::character, 1, lead};
    // The length a lead byte announces, and the range its second byte must lie in (which
    // shuts out overlong forms, surrogates and code points above U+10FFFF).
    int length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {Utf8Step::Kind::invalid, 1};
    }
    char32_t u = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) == bytes.size()) return {Utf8Step::Kind::incomplete, i};
        const unsigned b = at(static_cast<std::size_t>(i));
        if (b < low || b > high) return {Utf8Step::Kind::invalid, i};
        low = 0x80;
        high = 0xBF;
        u = u << 6 | (b & 0x3F);
    }
    return {Utf8Step::Kind::character, length, u};
}

/// The character at text[*i] (*i before the end) of a whole text, where a cut-off end is invalid
/// too. Moves *i past the character, or past the bytes that make none and then returns none.
constexpr std::optional<char32_t> nextUtf8(std::string_view text, std::size_t* i) {
    const Utf8Step step = decodeUtf8(text.substr(*i));
    *i += static_cast<std::size_t>(step.length);
    if (step.kind != Utf8Step::Kind::character) return std::nullopt;
    return step.u;
}

/// Appends the UTF-8 form of `u` (a code point other than a surrogate, up to U+10FFFF).
void appendUtf8(std::string& out, char32_t u);

/// The characters of a text, a run of bytes that makes none counting as one (as a terminal
/// shows a replacement for it): the width of a text in one-cell glyphs.
std::size_t utf8Length(std::string_view text);
