/*
 * Turns one setting of a codeplug image into text and text back into the setting. Kinds for which
 * isEnumKind is true go through lists of names indexed by code; the others each have a case of
 * their own in the switches. showValue gives the wording of the screens, exportValue that of the
 * text form, exportNote a remark beside it, and parseValue reads a typed or exported value into
 * the image. Width names depend on the baud rate held in the image, so that rate must be in place
 * before a width is parsed. The one state kept between calls is the cache of names in exportNames.
 */
#include "image_tool/value_format.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <map>
#include <vector>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "codeplug/display_mode.h"
#include "image_tool/screen_texts.h"

namespace {

// The result is a view into the argument's characters and lives no longer than they do.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// `" User set"` names the code as `User set`.
std::string trimQuotes(std::string_view s) {
    while (!s.empty() && (s.front() == '"' || s.front() == ' ')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == '"' || s.back() == ' ')) s.remove_suffix(1);
    return std::string(s);
}

// Two digits at least and, through the mask, at most: 5 gives 0x05.
std::string hexByte(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
    return buf;
}

// Leading zeros are kept, as 1234 gives 0001234. A number above 9999999 would come out longer than
// seven digits, not cut.
std::string digits7(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%07u", static_cast<unsigned>(v));
    return buf;
}

int baudOf(const CodeplugImage& image) {
    return widthTableBaud(image);
}

// Decides which half of showValue, exportValue, exportNote and parseValue handles a kind. A kind
// listed here needs a text for every code its bits can hold, because the lists are indexed without
// a check. A new kind left out of this list needs its own cases, or it exports as an empty string
// and parseValue refuses it.
bool isEnumKind(ValueKind kind) {
    switch (kind) {
        case ValueKind::enableFlag:
        case ValueKind::alertingType:
        case ValueKind::dataFeature:
        case ValueKind::iconTiming:
        case ValueKind::yesNo:
        case ValueKind::yesNoInverted:
        case ValueKind::toneTiming:
        case ValueKind::powerOnType:
        case ValueKind::baudRate:
        case ValueKind::polarity:
        case ValueKind::level:
        case ValueKind::rfWidth:
        case ValueKind::pllWidth:
        case ValueKind::numberLength:
        case ValueKind::enableDisable:
        case ValueKind::lfCheck:
            return true;
        default:
            return false;
    }
}

// The name of every code in the text form: the screen's text where it names that code alone,
// else empty (the code is then written as "code N").
std::vector<std::string> makeExportNames(const Setting& s, const CodeplugImage& image) {
    // The position is the code: 1, 2 and 7 have names, and the other five are written as "code N".
    if (s.kind == ValueKind::baudRate) return {"", "512", "1200", "", "", "", "", "2400"};
    std::vector<std::string> names;
    for (const std::string& text : screenTexts(s.kind, image)) {
        std::string name(trim(text));
        // These texts mark codes without a value of their own, so they must not become names that
        // parseValue would accept.
        if (name == "Error" || name == "Err.") name.clear();
        if (s.kind == ValueKind::powerOnType) name = trimQuotes(name);
        for (const std::string& earlier : names)
            if (!name.empty() && earlier == name) name.clear();
        // parseValue cuts exactly these three characters off again before it compares, so the two
        // must change together.
        if (!name.empty() && (s.kind == ValueKind::rfWidth || s.kind == ValueKind::pllWidth)) name += " ms";
        names.push_back(name);
    }
    return names;
}

// The names depend on the kind alone, and for the widths on the baud rate's table.
const std::vector<std::string>& exportNames(const Setting& s, const CodeplugImage& image) {
    // Filled on demand and without a lock, so calls must not overlap on several threads. Entries
    // of a std::map stay where they are when others are added, which keeps the returned references
    // valid.
    static std::map<std::pair<ValueKind, int>, std::vector<std::string>> cache;
    const bool byBaud = s.kind == ValueKind::rfWidth || s.kind == ValueKind::pllWidth;
    // Kinds that do not depend on the baud rate share the key 0; a width gets one list for each
    // table's rate.
    const auto key = std::make_pair(s.kind, byBaud ? widthTableBaud(image) : 0);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, makeExportNames(s, image)).first;
    return it->second;
}

// n counts steps of 100 Hz above 100 MHz: 528400 becomes 1528400 and is written as 152.8400 MHz.
// parseFrequency is the inverse.
std::string frequencyText(std::uint32_t n) {
    const std::uint32_t v = n + 1'000'000;  // in units of 100 Hz
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u.%04u MHz", static_cast<unsigned>(v / 10000),
                  static_cast<unsigned>(v % 10000));
    return buf;
}

// Code 0 gives "02 second" and code 15 "32 second"; parseValue undoes it with seconds / 2 - 1.
std::string delayText(std::uint32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u second", static_cast<unsigned>(2 * (code + 1)));
    return buf;
}

// Pairs of digits with single spaces between them, which the reservedBytes case of parseValue
// splits again.
std::string hexBytes(const CodeplugImage& image, int offset, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", image[offset + i]);
        if (i) out += ' ';
        out += buf;
    }
    return out;
}

// Names the set bits from the highest down and joins neighbours into runs: 0xE5 gives "bits 7..5,
// 2, 0" and 0x04 gives "bit 2".
std::string bitsText(std::uint8_t mask) {
    std::string out = std::popcount(mask) == 1 ? "bit" : "bits";
    int i = 7;
    bool first = true;
    while (i >= 0) {
        if (!(mask & (1u << i))) {
            --i;
            continue;
        }
        int j = i;
        while (j > 0 && (mask & (1u << (j - 1)))) --j;
        out += first ? " " : ", ";
        first = false;
        out += std::to_string(i);
        if (j != i) out += ".." + std::to_string(j);
        // Goes on below the lowest bit of the run just written, so no bit is named twice.
        i = j - 1;
    }
    return out;
}

// ---- parsing ----

bool parseUnsigned(std::string_view text, std::uint32_t* out) {
    // Digits alone are accepted: a sign, a space or an empty text fails, and *out is then left as
    // it was.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // Checked after every digit, the 64-bit sum cannot wrap, however long the text is. 4294967295
    // passes and 4294967296 is refused.
    std::uint64_t v = 0;
    for (char c : text) {
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (v > 0xFFFFFFFF) return false;
    }
    *out = static_cast<std::uint32_t>(v);
    return true;
}

// Takes one or two digits with or without 0x, so "3E", "0x3E" and "0x3" all pass. "0x" alone keeps
// its prefix, the conversion stops at the x, and the test for leftover characters refuses it.
bool parseHexByte(std::string_view text, unsigned* out) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 2) return false;
    unsigned v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (ec != std::errc{} || p != text.data() + text.size()) return false;
    *out = v;
    return true;
}

// A width typed with fewer decimals than the screen shows: the one table entry whose exact
// value rounds to it ("9.167" for the screen's "9.1667"); -1 when none or several do.
int widthIndexOf(ValueKind kind, std::string_view text, int baud) {
    // Without a point, substr takes the whole text and frac stays empty. "9." is refused, and so
    // are more than six decimals.
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    std::uint32_t w = 0, f = 0;
    if (!parseUnsigned(whole, &w) || frac.size() > 6 || (!frac.empty() && !parseUnsigned(frac, &f)) ||
        (dot != std::string_view::npos && frac.empty()))
        return -1;
    std::int64_t scale = 1;
    for (std::size_t i = 0; i < frac.size(); ++i) scale *= 10;
    // In units of 1/(2 * scale * baud) ms: typed value t, entry e = periods * 1000 / baud.
    const std::int64_t typed = (std::int64_t{w} * scale + f) * 2 * baud;
    // An rf width is an odd number of bit periods, 1 to 29 for codes 0 to 14; a pll width is an
    // even one, 2 to 126 for codes 1 to 63. For "9.167" at 1200 baud, typed is 22000800 and rf
    // code 5, with 11 periods, gives 22000000. The difference of 800 is below 1200, so code 5
    // matches.
    const bool rf = kind == ValueKind::rfWidth;
    int found = -1;
    for (int i = rf ? 0 : 1; i < (rf ? 15 : 64); ++i) {
        const std::int64_t periods = rf ? 2 * i + 1 : 2 * i;
        const std::int64_t entry = periods * 1000 * scale * 2;
        const std::int64_t diff = entry > typed ? entry - typed : typed - entry;
        if (diff < baud) {  // less than half a unit of the last decimal typed
            // Few decimals can fit two entries. An rf width typed as "5" at 2400 baud lies 2000
            // from both code 5 and code 6, within the bound of 2400, so neither is chosen.
            if (found >= 0) return -1;
            found = i;
        }
    }
    return found;
}

// "code N" for any code the setting's bits can hold.
bool parseRawCode(const Setting& s, std::string_view text, std::uint32_t* code) {
    // The prefix includes the space, so the substr(5) below stays within the text. *code is set
    // only on success, and no message is given, because the callers go on to try names.
    if (text.substr(0, 5) != "code ") return false;
    std::uint32_t v = 0;
    if (!parseUnsigned(trim(text.substr(5)), &v) || v > maxSettingCode(s)) return false;
    *code = v;
    return true;
}

// Codes without a name are skipped, since an error message can offer them only as "code N".
std::string listNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (n.empty()) continue;
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

// A quoted string of character codes: escapes \" \\ \xNN, other characters by their CP437 code.
bool parseQuoted(std::string_view text, std::vector<std::uint8_t>* out, std::string* why) {
    // The length test refuses a single quote character, which would otherwise pass as both the
    // opening and the closing one. Codes are appended to *out, so the caller starts with an empty
    // vector.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        *why = "the value must be written in double quotes";
        return false;
    }
    text = text.substr(1, text.size() - 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            *why = "a double quote inside the value must be written \\\"";
            return false;
        }
        if (c == '\\') {
            // Happens when the closing quote was itself escaped: the outer quotes are already off,
            // and the backslash is left as the last character.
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
            // Both digits must lie inside the quotes; "\x4" at the end of the value is reported as
            // an unknown escape.
            if (e == 'x' && i + 3 < text.size() && parseHexByte(text.substr(i + 2, 2), &v)) {
                out->push_back(static_cast<std::uint8_t>(v));
                i += 4;
                continue;
            }
            *why = "unknown escape \\" + std::string(1, e) + " (use \\\", \\\\ or \\xNN)";
            return false;
        }
        // nextUtf8 moves i, so the start is kept to quote the character in the message. A
        // character of several bytes in UTF-8 still gives one code.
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

// The limit comes from the setting's bits, since seven digits alone may exceed what the field
// holds.
bool parseSevenDigits(std::string_view text, std::uint32_t limit, std::uint32_t* out, std::string* why) {
    std::uint32_t v = 0;
    if (text.size() > 7 || !parseUnsigned(text, &v)) {
        *why = "expected a number of one to seven digits";
        return false;
    }
    if (v > limit) {
        *why =
            std::to_string(v) + " is above " + std::to_string(limit) + ", the largest number the field holds";
        return false;
    }
    *out = v;
    return true;
}

// The unit may be left out but is matched as written, "MHz". Standing alone it is not cut off, and
// then fails as a number.
bool parseFrequency(std::string_view text, std::uint32_t* n, std::string* why) {
    if (text.size() > 3 && text.substr(text.size() - 3) == "MHz")
        text = trim(text.substr(0, text.size() - 3));
    const std::size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    std::uint32_t w = 0, f = 0;
    if (!parseUnsigned(whole, &w) || frac.size() > 4 || (!frac.empty() && !parseUnsigned(frac, &f)) ||
        (dot != std::string_view::npos && frac.empty())) {
        *why = "expected a frequency in MHz with up to four decimals, e.g. 152.8400 MHz";
        return false;
    }
    // Brings the decimals to units of 100 Hz: "152.84" has f = 84, which becomes 8400, so units is
    // 1528400 and n is 528400.
    for (std::size_t i = frac.size(); i < 4; ++i) f *= 10;
    // Computed in 64 bits, because a large whole part times 10000 would wrap in 32 bits and could
    // land inside the range.
    const std::uint64_t units = std::uint64_t{w} * 10000 + f;  // 100 Hz
    // The lower bound also keeps the subtraction below from wrapping. The message spells the range
    // out, so it must follow any change of kMaxFrequencyN.
    if (units < 1'000'000 || units > 1'000'000 + kMaxFrequencyN) {
        *why = "the frequency must lie from 100.0000 to 519.4303 MHz";
        return false;
    }
    *n = static_cast<std::uint32_t>(units - 1'000'000);
    return true;
}

// The first character selects the type, with 16 standing for no hexadecimal digit. Alone it is the
// whole answer; with more text after it, the whole must equal one of that type's labels.
bool parseMessageType(std::string_view text, std::uint32_t* code, std::string* why) {
    unsigned t = 16;
    if (!text.empty()) {
        const char c = text[0];
        if (c >= '0' && c <= '9') t = static_cast<unsigned>(c - '0');
        if (c >= 'A' && c <= 'F') t = static_cast<unsigned>(c - 'A' + 10);
        if (c >= 'a' && c <= 'f') t = static_cast<unsigned>(c - 'a' + 10);
    }
    if (t < 16 && text.size() == 1) {
        *code = t;
        return true;
    }
    // Labels of every display mode are tried, so a label is accepted even if the image is in
    // another mode at the time.
    if (t < 16)
        for (int m = 0; m < kDisplayModeCount; ++m) {
            const MessageTypeLabel label = messageTypeLabel(static_cast<int>(t), m);
            if (trim(std::string_view(label.data(), label.size())) == text) {
                *code = t;
                return true;
            }
        }
    *why = "expected a message type: its hexadecimal digit 0..F, or its label such as 0.Digit152";
    return false;
}

}  // namespace

// Writes the form parseQuoted reads: a quote or backslash gets a backslash before it, 0x20 to 0x7E
// stand as they are, and the rest become \xNN. The codes 41 22 80 give "A\"\x80". The two digits
// are always written, as parseQuoted needs them both.
std::string quoteCodes(const std::uint8_t* codes, int count) {
    std::string out = "\"";
    for (int i = 0; i < count; ++i) {
        const std::uint8_t c = codes[i];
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

std::string glyphs(const std::uint8_t* codes, int count) {
    return cellsText(codes, static_cast<std::size_t>(count));
}

std::string showValue(const Setting& s, const CodeplugImage& image) {
    if (isEnumKind(s.kind)) {
        const std::uint32_t code = settingCode(s, image);
        const std::vector<std::string>& texts = screenTexts(s.kind, image);
        std::string text(trim(texts[code]));
        if (s.kind == ValueKind::rfWidth || s.kind == ValueKind::pllWidth)
            return text == "Error" ? text : text + " mSec";
        // A code without an export name still selects some width table, so the code and the rate
        // of that table are added to the text.
        if (s.kind == ValueKind::baudRate) {
            text += " bps";
            const std::vector<std::string>& names = exportNames(s, image);
            if (names[code].empty())
                text += " (code " + std::to_string(code) + ", widths from the " +
                        std::to_string(baudOf(image)) + " tables)";
            return text;
        }
        if (text.empty()) return "(no such type: code " + std::to_string(code) + ")";
        return text;
    }
    // Only the two texts differ from the text form here: they appear as characters, without quotes
    // or escapes.
    switch (s.kind) {
        case ValueKind::dealerNumber:
        case ValueKind::powerOnText:
            return glyphs(&image.bytes[static_cast<std::size_t>(s.offset)], s.length);
        default:
            return exportValue(s, image);
    }
}

// A code without a name is written as "code N", which parseRawCode takes back, so the code is kept
// even where the screen has no distinct text for it.
std::string exportValue(const Setting& s, const CodeplugImage& image) {
    if (isEnumKind(s.kind)) {
        const std::uint32_t code = settingCode(s, image);
        const std::vector<std::string>& names = exportNames(s, image);
        return names[code].empty() ? "code " + std::to_string(code) : names[code];
    }
    switch (s.kind) {
        case ValueKind::address:
        case ValueKind::serialNumber:
            return digits7(settingCode(s, image));
        case ValueKind::messageType: {
            // The label depends on the display mode in the same image, so changing that mode can
            // change this text while the stored code stays the same.
            const MessageTypeLabel label =
                messageTypeLabel(static_cast<int>(settingCode(s, image)), readDisplayMode(image));
            return std::string(trim(std::string_view(label.data(), label.size())));
        }
        case ValueKind::displayMode:
            return std::to_string(settingCode(s, image) + 1);
        case ValueKind::frequency:
            return frequencyText(settingCode(s, image));
        case ValueKind::delaySeconds:
            return delayText(settingCode(s, image));
        case ValueKind::dealerNumber:
        case ValueKind::powerOnText:
            return quoteCodes(&image.bytes[static_cast<std::size_t>(s.offset)], s.length);
        case ValueKind::spareBits:
            // The byte is shared with other settings, so only the bits of the mask are shown.
            return hexByte(image[s.offset] & s.mask);
        case ValueKind::reservedBytes:
            return hexBytes(image, s.offset, s.length);
        case ValueKind::checksum:
            // The stored byte, right or wrong; exportNote is where it is compared with the
            // computed sum.
            return hexByte(image[kOffChecksum]);
        default:
            return {};
    }
}

// Empty when there is nothing to add. A named code needs no remark, while "code N" gets the
// screen's wording beside it.
std::string exportNote(const Setting& s, const CodeplugImage& image) {
    if (isEnumKind(s.kind)) {
        const std::uint32_t code = settingCode(s, image);
        if (!exportNames(s, image)[code].empty()) return {};
        return "shown as " + showValue(s, image);
    }
    switch (s.kind) {
        case ValueKind::spareBits: {
            std::string note = bitsText(static_cast<std::uint8_t>(s.mask));
            // These remarks depend on the offset alone; the bits the image holds are not tested
            // here.
            if (s.offset == kOffBaudRate) note += "; the validity test wants them 0";
            if (s.offset == kOffRfWidth) note += "; the validity test wants bit 2 set, bit 0 clear";
            if (s.offset == kOffPllWidth) note += "; the validity test wants them set";
            return note;
        }
        case ValueKind::dealerNumber:
        case ValueKind::powerOnText:
            // The first code outside 0x20 to 0x7E is reason enough to show the whole text as
            // characters, since the quoted form then contains \xNN.
            for (int i = 0; i < s.length; ++i)
                if (image[s.offset + i] < 0x20 || image[s.offset + i] > 0x7E)
                    return "shown as " + glyphs(&image.bytes[static_cast<std::size_t>(s.offset)], s.length);
            return {};
        case ValueKind::checksum: {
            const std::uint8_t sum = ImageChecksum(image);
            return sum == image[kOffChecksum] ? "correct"
                                              : "does not match the image, whose checksum is " + hexByte(sum);
        }
        default:
            return {};
    }
}

// The image is changed only once the value has been accepted; on failure *why says what was
// expected and the image stays as it was.
bool parseValue(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    text = trim(text);
    std::uint32_t code = 0;
    if (isEnumKind(s.kind)) {
        if (parseRawCode(s, text, &code)) {
            setSettingCode(s, image, code);
            return true;
        }
        const std::vector<std::string>& names = exportNames(s, image);
        std::string_view want = text;
        // The unit is optional and may be the screen's "mSec" or the text form's "ms", so want
        // ends up as the bare number.
        if (s.kind == ValueKind::rfWidth || s.kind == ValueKind::pllWidth) {
            for (std::string_view unit : {"mSec", "ms"})
                if (want.size() > unit.size() && want.substr(want.size() - unit.size()) == unit) {
                    want = trim(want.substr(0, want.size() - unit.size()));
                    break;
                }
        }
        for (std::size_t c = 0; c < names.size(); ++c) {
            std::string_view name = names[c];
            // Cuts the " ms" that makeExportNames added. A code without a name gives an empty
            // view, which the test below passes over.
            if (s.kind == ValueKind::rfWidth || s.kind == ValueKind::pllWidth)
                name = name.substr(0, name.size() >= 3 ? name.size() - 3 : 0);
            if (!name.empty() && name == want) {
                setSettingCode(s, image, static_cast<std::uint32_t>(c));
                return true;
            }
        }
        // Tried only after the names, so a width written in full is settled by its text and
        // rounding serves the shorter forms.
        if (s.kind == ValueKind::rfWidth || s.kind == ValueKind::pllWidth) {
            if (const int c = widthIndexOf(s.kind, want, baudOf(image)); c >= 0) {
                setSettingCode(s, image, static_cast<std::uint32_t>(c));
                return true;
            }
        }
        // Lets the name of code 0 be typed with the quotes the screen puts around it. The test for
        // an empty name matters, because a value of nothing but quotes would otherwise trim to the
        // same empty text and match.
        if (s.kind == ValueKind::powerOnType && !names[0].empty() && trimQuotes(want) == names[0]) {
            setSettingCode(s, image, 0);
            return true;
        }
        *why = "expected one of: " + listNames(names);
        // Replaces the general message, because which widths are valid depends on the table and
        // the user must see which one was used.
        if (s.kind == ValueKind::rfWidth || s.kind == ValueKind::pllWidth)
            *why = "expected one of the widths of the " + std::to_string(baudOf(image)) +
                   " bps table (the baud rate line chooses it): " + listNames(names);
        *why += "; or code 0.." + std::to_string(maxSettingCode(s));
        return false;
    }
    // Cases that break leave their code for the setSettingCode at the end; cases that write bytes
    // of the image themselves return at once.
    switch (s.kind) {
        case ValueKind::address:
        case ValueKind::serialNumber:
            if (!parseSevenDigits(text, maxSettingCode(s), &code, why)) return false;
            break;
        case ValueKind::messageType:
            // The raw form comes first, as "code 5" also begins with the hexadecimal digit C and
            // would be searched for among that type's labels.
            if (!parseRawCode(s, text, &code) && !parseMessageType(text, &code, why)) return false;
            break;
        case ValueKind::displayMode:
            // People count modes from 1 and the image from 0, so 1 to 16 are stored as 0 to 15.
            if (!parseUnsigned(text, &code) || code < 1 || code > 16) {
                *why = "expected a display mode from 1 to 16";
                return false;
            }
            --code;
            break;
        case ValueKind::frequency:
            if (!parseFrequency(text, &code, why)) return false;
            break;
        case ValueKind::delaySeconds: {
            std::string_view num = text;
            // The longest unit comes first: cutting only "s" from "04 seconds" would leave "04
            // second", which is no number.
            for (std::string_view unit : {"seconds", "second", "s"})
                if (num.size() > unit.size() && num.substr(num.size() - unit.size()) == unit) {
                    num = trim(num.substr(0, num.size() - unit.size()));
                    break;
                }
            std::uint32_t seconds = 0;
            // Odd numbers are refused, not rounded, since a code stands for a step of two seconds:
            // 2 is code 0, 4 is code 1 and 32 is code 15.
            if (!parseUnsigned(num, &seconds) || seconds < 2 || seconds > 32 || seconds % 2 != 0) {
                *why = "expected an even number of seconds from 02 to 32";
                return false;
            }
            code = seconds / 2 - 1;
            break;
        }
        case ValueKind::dealerNumber:
        case ValueKind::powerOnText: {
            std::vector<std::uint8_t> codes;
            if (!parseQuoted(text, &codes, why)) return false;
            // Must come before the resize below, which would cut a longer text without a word.
            if (static_cast<int>(codes.size()) > s.length) {
                *why = "holds " + std::to_string(codes.size()) + " characters; at most " +
                       std::to_string(s.length) + " fit";
                return false;
            }
            codes.resize(static_cast<std::size_t>(s.length), ' ');  // as the screens pad a short title
            for (int i = 0; i < s.length; ++i) image[s.offset + i] = codes[static_cast<std::size_t>(i)];
            return true;
        }
        case ValueKind::spareBits: {
            unsigned v = 0;
            if (!parseHexByte(text, &v)) {
                *why = "expected a hexadecimal byte such as 0x00";
                return false;
            }
            // A bit outside the mask is refused instead of dropped, so the user learns that it
            // belongs to another setting.
            if (v & ~s.mask) {
                *why = hexByte(v) + " sets bits that other settings hold; only " +
                       bitsText(static_cast<std::uint8_t>(s.mask)) + " (mask " + hexByte(s.mask) +
                       ") belong here";
                return false;
            }
            // Clears only the spare bits and keeps the rest: with mask 0x0F, a byte 0xA3 and the
            // value 0x05 give 0xA5.
            image[s.offset] = static_cast<std::uint8_t>((image[s.offset] & ~s.mask) | v);
            return true;
        }
        case ValueKind::reservedBytes: {
            std::vector<std::uint8_t> bytes;
            std::size_t i = 0;
            // Splits at spaces, any number of them, and collects the bytes first. The image is
            // written only after every one has been read and the count is exact.
            while (i < text.size()) {
                while (i < text.size() && text[i] == ' ') ++i;
                std::size_t j = i;
                while (j < text.size() && text[j] != ' ') ++j;
                unsigned v = 0;
                if (j > i) {
                    if (!parseHexByte(text.substr(i, j - i), &v)) {
                        *why = "\"" + std::string(text.substr(i, j - i)) + "\" is no hexadecimal byte";
                        return false;
                    }
                    bytes.push_back(static_cast<std::uint8_t>(v));
                }
                i = j;
            }
            if (static_cast<int>(bytes.size()) != s.length) {
                *why = "expected " + std::to_string(s.length) + " hexadecimal bytes, found " +
                       std::to_string(bytes.size());
                return false;
            }
            for (int k = 0; k < s.length; ++k) image[s.offset + k] = bytes[static_cast<std::size_t>(k)];
            return true;
        }
        case ValueKind::checksum: {
            unsigned v = 0;
            if (text == "auto") {
                image[kOffChecksum] = ImageChecksum(image);  // the caller sets it again once all is read
                return true;
            }
            if (!parseHexByte(text, &v)) {
                *why = "expected a hexadecimal byte such as 0x3E, or auto";
                return false;
            }
            // Stored as given, without comparing it to the computed sum, so an image can keep a
            // checksum that does not match.
            image[kOffChecksum] = static_cast<std::uint8_t>(v);
            return true;
        }
        default:
            *why = "internal: no parser";
            return false;
    }
    // Reached only by the cases that left a code in range for their setting.
    setSettingCode(s, image, code);
    return true;
}
