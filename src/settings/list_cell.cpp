/*
 * Turns one spreadsheet cell into a setting's value in the image. A setting that is not one of the
 * two text kinds goes straight to parseValue. A text cell becomes code page 437 codes by one of
 * two readers, chosen by whether the trimmed cell stands in double quotes, and both refuse a code
 * that pagerShowsCode rejects. The accepted codes are then quoted again and handed to parseValue,
 * so nothing touches the image before that last call.
 */
#include "settings/list_cell.h"

#include <optional>
#include <vector>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "settings/number_text.h"
#include "settings/quoted_codes.h"
#include "settings/text_parse.h"
#include "settings/value_format.h"

namespace {

bool isText(const Setting& s) {
    return s.kind == ValueKind::powerOnText || s.kind == ValueKind::dealerNumber;
}

// The size test keeps a cell that is a single double quote from counting as both its opening and
// closing quote; it is read as plain text.
bool isQuoted(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

std::string shownRange(ValueKind kind) {
    return kind == ValueKind::powerOnText ? "0x20..0x7E and 0xA1..0xFE" : "0x20..0x7E";
}

// Plain text, character by character, as its code page 437 codes.
bool plainCodes(const Setting& s, std::string_view text, std::vector<std::uint8_t>* codes, std::string* why) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const std::optional<char32_t> u = nextUtf8(text, &i);
        const std::optional<std::uint8_t> code = u ? cp437FromUnicode(*u) : std::nullopt;
        // An accepted character adds one code, so the place counts characters, not bytes: after
        // "ñ", two bytes in UTF-8, comes character 2. The messages below add the closing quote.
        const std::string place = "character " + std::to_string(codes->size() + 1) + ", \"" +
                                  std::string(text.substr(start, i - start));
        if (!code) {
            *why = place + "\", is not one the pager has (it is not in code page 437)";
            return false;
        }
        if (!pagerShowsCode(s.kind, *code)) {
            *why = place + "\", would be code " + hexByte(*code) + ", which the pager does not show (only " +
                   shownRange(s.kind) + ")";
            return false;
        }
        codes->push_back(*code);
    }
    return true;
}

// The text form's quoted codes, each one the pager shows.
bool quotedCodes(const Setting& s, std::string_view text, std::vector<std::uint8_t>* codes,
                 std::string* why) {
    if (!parseQuotedCodes(text, codes, why)) return false;
    // The parser takes any byte written as \xNN, so "\x07" gets this far and is refused here.
    for (std::size_t k = 0; k < codes->size(); ++k) {
        const std::uint8_t code = (*codes)[k];
        if (pagerShowsCode(s.kind, code)) continue;
        *why = "character " + std::to_string(k + 1) + " is code " + hexByte(code) +
               ", which the pager does not show (only " + shownRange(s.kind) + ")";
        return false;
    }
    return true;
}

}  // namespace

// In the title "ñ" (0xA4) passes and "é" (0x82) does not; in a dealer number both are refused.
bool pagerShowsCode(ValueKind kind, std::uint8_t code) {
    if (code >= 0x20 && code <= 0x7E) return true;
    return kind == ValueKind::powerOnText && code >= 0xA1 && code <= 0xFE;
}

bool parseListCell(const Setting& setting, std::string_view cell, CodeplugImage& image, std::string* why) {
    if (!isText(setting)) return parseValue(setting, trim(cell), image, why);
    std::vector<std::uint8_t> codes;
    const std::string_view quoted = trim(cell);
    // Plain text is passed untrimmed, so blanks around it become part of the value.
    if (!(isQuoted(quoted) ? quotedCodes(setting, quoted, &codes, why)
                           : plainCodes(setting, cell, &codes, why)))
        return false;
    // The text form's own check of the length, on the codes written as it writes them.
    return parseValue(setting, quoteCodes(codes), image, why);
}
