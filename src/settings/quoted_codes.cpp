/*
 * Converts code page 437 codes to quoted, escaped text and back. Writing yields plain ASCII, since
 * codes outside 0x20..0x7E become escapes. Reading accepts more than writing produces: a character
 * such as "é" may stand unescaped if the code page has it. Codes are appended to the caller's
 * vector as they are read, so after a failure it still holds those before the error.
 */
#include "settings/quoted_codes.h"

#include <cstdio>
#include <optional>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "settings/text_parse.h"

// The codes 0x41, 0x22, 0x82 become "A\"\x82", outer quotes included.
std::string quoteCodes(std::span<const std::uint8_t> codes) {
    std::string out = "\"";
    for (const std::uint8_t c : codes) {
        // Tested before the printable range, which contains both characters and would let them
        // through unescaped.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

bool parseQuotedCodes(std::string_view text, std::vector<std::uint8_t>* out, std::string* why) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        *why = "the value must be written in double quotes";
        return false;
    }
    text = text.substr(1, text.size() - 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // An escaped quote is consumed together with its backslash below, so one met here is bare.
        if (c == '"') {
            *why = "a double quote inside the value must be written \\\"";
            return false;
        }
        if (c == '\\') {
            // The text "a\" gets here: its last quote was taken as the closing one, which leaves
            // the backslash with nothing to escape.
            if (i + 1 >= text.size()) {
                *why = "the value ends with a lone backslash";
                return false;
            }
            const char e = text[i + 1];
            if (e == '"' || e == '\\') {
                out->push_back(static_cast<std::uint8_t>(e));
                i += 2;
                continue;
            }
            unsigned v = 0;
            // The second digit is at i + 3, which must lie inside the text. The byte is stored as
            // it is, without the Unicode mapping.
            if (e == 'x' && i + 3 < text.size() && parseHexByte(text.substr(i + 2, 2), &v)) {
                out->push_back(static_cast<std::uint8_t>(v));
                i += 4;
                continue;
            }
            *why = "unknown escape \\" + std::string(1, e) + " (use \\\", \\\\ or \\xNN)";
            return false;
        }
        const std::size_t start = i;
        const std::optional<char32_t> u = nextUtf8(text, &i);
        const std::optional<std::uint8_t> code = u ? cp437FromUnicode(*u) : std::nullopt;
        if (!code) {
            *why = "the character \"" + std::string(text.substr(start, i - start)) +
                   "\" is not in code page 437 (write it as \\xNN)";
            return false;
        }
        out->push_back(*code);
    }
    return true;
}
