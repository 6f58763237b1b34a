/*
 * Small strict parsers for values typed as text. Each must use up its whole input, and the number
 * parsers write their result only on success. The trimming functions return views into the
 * caller's text, which must outlive them.
 */
#include "settings/text_parse.h"

#include <charconv>

std::string_view trim(std::string_view text, std::string_view blanks) {
    while (!text.empty() && blanks.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
    while (!text.empty() && blanks.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // Folds ASCII letters only; the bytes of other UTF-8 characters must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string_view withoutUnit(std::string_view text, std::initializer_list<std::string_view> units) {
    // The first match wins, so a longer unit must precede its own ending: with "Hz" before "MHz",
    // "450 MHz" becomes "450 M". A text that is only a unit is kept.
    for (std::string_view unit : units)
        if (text.size() > unit.size() && sameIgnoringCase(text.substr(text.size() - unit.size()), unit))
            return trim(text.substr(0, text.size() - unit.size()));
    return text;
}

bool parseUnsigned(std::string_view text, std::uint32_t* out) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // 64 bits hold one digit beyond the 32-bit limit, so the test sees the overflow before it can
    // wrap.
    std::uint64_t v = 0;
    for (char c : text) {
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (v > 0xFFFFFFFF) return false;
    }
    *out = static_cast<std::uint32_t>(v);
    return true;
}

bool parseHexByte(std::string_view text, unsigned* out) {
    // A bare "0x" keeps its prefix and fails below at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 2) return false;
    unsigned v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (ec != std::errc{} || p != text.data() + text.size()) return false;
    *out = v;
    return true;
}

bool parseDecimal(std::string_view text, int maxDecimals, DecimalNumber* out) {
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    DecimalNumber n;
    if (!parseUnsigned(whole, &n.whole) || frac.size() > static_cast<std::size_t>(maxDecimals) ||
        (!frac.empty() && !parseUnsigned(frac, &n.fraction)) ||
        (dot != std::string_view::npos && frac.empty()))
        return false;
    // The digit count preserves leading zeros: "1.05" gives whole 1, fraction 5, decimals 2. Both
    // ".5" and "5." are refused.
    n.decimals = static_cast<int>(frac.size());
    *out = n;
    return true;
}
