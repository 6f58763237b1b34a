/*
 * Turns a file's bytes into UTF-8 text. decodeSpreadsheetText drops the byte order mark, refuses
 * NUL bytes, keeps valid UTF-8 as it is and converts the rest from Windows-1252. The helpers find
 * the first bad byte and its line for the error.
 */
#include "settings/spreadsheet_text.h"

#include <optional>

#include "charset/utf8.h"
#include "charset/windows1252.h"
#include "settings/number_text.h"

namespace {

// The line of the byte at `offset`, counting CR LF, CR and LF each as one line end.
int lineAt(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
    }
    return line;
}

// The offset of the first bytes that make no UTF-8 character; none for UTF-8 text.
std::optional<std::size_t> firstNonUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Keeps the start of the character, since nextUtf8 moves i.
        const std::size_t at = i;
        if (!nextUtf8(text, &i)) return at;
    }
    return std::nullopt;
}

}  // namespace

bool decodeSpreadsheetText(std::string_view bytes, SpreadsheetText* out, SpreadsheetTextError* err) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const bool marked = bytes.starts_with(kByteOrderMark);
    if (marked) bytes.remove_prefix(kByteOrderMark.size());
    // Must come before the UTF-8 test, which a NUL would pass as a valid character.
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        *err = {lineAt(bytes, nul),
                "a NUL byte: not the text of a CSV file (UTF-16? save it as CSV in UTF-8 or Windows-1252)"};
        return false;
    }
    const std::optional<std::size_t> nonUtf8 = firstNonUtf8(bytes);
    // The mark promises UTF-8, so a bad byte is an error here and does not lead to Windows-1252.
    if (marked && nonUtf8) {
        *err = {lineAt(bytes, *nonUtf8),
                "byte " + hexByte(static_cast<unsigned char>(bytes[*nonUtf8])) +
                    " is not UTF-8, though the file begins with UTF-8's byte order mark"};
        return false;
    }
    if (!nonUtf8) {
        *out = {std::string(bytes), "UTF-8"};
        return true;
    }
    std::size_t undefinedAt = 0;
    if (!windows1252ToUtf8(bytes, &out->text, &undefinedAt)) {
        *err = {lineAt(bytes, undefinedAt), "byte " +
                                                hexByte(static_cast<unsigned char>(bytes[undefinedAt])) +
                                                " is not text: the file is not UTF-8, and Windows-1252 "
                                                "leaves that byte undefined"};
        return false;
    }
    out->encoding = "Windows-1252";
    return true;
}
