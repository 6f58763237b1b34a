#include "charset/control_escape.h"

#include <cstdio>
#include <optional>

#include "charset/utf8.h"

namespace {

bool isControl(char32_t u) {
    return (u < 0x20 && u != '\n' && u != '\t') || (u >= 0x7F && u <= 0x9F);
}

void appendHexByte(std::string& out, unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(b));
    out += buf;
}

/// Calls `plain(at, length)` for each character to keep, `control(at, length, u)` for each control
/// character, and `control(at, 1, none)` for each byte that makes no character.
template <typename Plain, typename Control>
void forEachPart(std::string_view text, Plain plain, Control control) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        const std::optional<char32_t> u = nextUtf8(text, &i);
        if (u && !isControl(*u))
            plain(at, i - at);
        else if (u)
            control(at, i - at, u);
        else
            for (std::size_t b = at; b < i; ++b) control(b, 1, u);
    }
}

}  // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachPart(
        text, [&](std::size_t at, std::size_t n) { out.append(text.substr(at, n)); },
        [&](std::size_t at, std::size_t, std::optional<char32_t> u) {
            if (!u || *u < 0x80) {
                appendHexByte(out, static_cast<unsigned char>(text[at]));
            } else {
                char buf[12];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(*u));
                out += buf;
            }
        });
    return out;
}

bool hasControls(std::string_view text) {
    bool any = false;
    forEachPart(
        text, [](std::size_t, std::size_t) {},
        [&](std::size_t, std::size_t, std::optional<char32_t>) { any = true; });
    return any;
}

std::string shellQuoted(std::string_view text) {
    const bool plain = !text.empty() && text.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_./+-:=@%,") == std::string_view::npos;
    if (plain) return std::string(text);
    if (!hasControls(text) && text.find_first_of("\n\t") == std::string_view::npos) {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    // Every byte of a control character as \xNN, so the word is the same bytes in any locale.
    std::string out = "$'";
    forEachPart(
        text,
        [&](std::size_t at, std::size_t n) {
            for (char c : text.substr(at, n)) {
                if (c == '\n' || c == '\t') {
                    out += c == '\n' ? "\\n" : "\\t";
                    continue;
                }
                if (c == '\\' || c == '\'') out += '\\';
                out += c;
            }
        },
        [&](std::size_t at, std::size_t n, std::optional<char32_t>) {
            for (std::size_t b = at; b < at + n; ++b) appendHexByte(out, static_cast<unsigned char>(text[b]));
        });
    return out + "'";
}
