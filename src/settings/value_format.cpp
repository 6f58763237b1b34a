#include "settings/value_format.h"

#include <array>
#include <bit>
#include <cstdio>
#include <map>
#include <vector>

#include "codeplug/codeplug_fields.h"
#include "codeplug/display_mode.h"
#include "codeplug/preactive_widths.h"
#include "screen/value_texts.h"
#include "settings/number_text.h"
#include "settings/quoted_codes.h"
#include "settings/screen_texts.h"
#include "settings/text_parse.h"

namespace {

using ValueText = std::string (*)(const Setting&, const CodeplugImage&);
using ValueParser = bool (*)(const Setting&, std::string_view text, CodeplugImage&, std::string* why);
/// The screen's text of every code, under the width table that the baud rate chooses.
using CodeTexts = std::vector<std::string> (*)(std::size_t widthTable);
/// The names of the codes in the text form, made from the screen's texts.
using CodeNamer = std::vector<std::string> (*)(const std::vector<std::string>& texts);

/// How the values of one kind are shown, written, noted and read back. An enumerated kind
/// names its codes by the screen's texts (`texts` and `names`); the others have none.
struct KindFormat {
    ValueKind kind;
    CodeTexts texts = nullptr;
    CodeNamer names = nullptr;
    ValueText show = nullptr;   ///< as `show` prints it
    ValueText write = nullptr;  ///< as the text form writes it
    ValueText note = nullptr;   ///< the text form's note; empty for none
    ValueParser parse = nullptr;
};

const KindFormat& formatOf(ValueKind kind);

// ---- enumerated kinds: codes named by the screen's texts ----

struct CodeNames {
    std::vector<std::string> texts;
    std::vector<std::string> names;
};

// The names depend on the kind alone, and for the widths on the baud rate's table.
const CodeNames& codeNames(ValueKind kind, const CodeplugImage& image) {
    static std::map<std::pair<ValueKind, std::size_t>, CodeNames> cache;
    const KindFormat& f = formatOf(kind);
    const auto key = std::make_pair(kind, widthTable(image));
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::vector<std::string> texts = f.texts(key.second);
        std::vector<std::string> names = f.names(texts);
        it = cache.emplace(key, CodeNames{std::move(texts), std::move(names)}).first;
    }
    return it->second;
}

// The name of every code: the screen's text where it names that code alone, else empty (the
// code is then written as "code N"). `unquote` drops the quotes of `" User set"`; `unit`
// follows every name.
std::vector<std::string> namesFrom(const std::vector<std::string>& texts, bool unquote,
                                   std::string_view unit) {
    std::vector<std::string> names;
    for (const std::string& text : texts) {
        std::string name(trim(text));
        if (name == "Error" || name == "Err.") name.clear();
        if (unquote) name = std::string(trim(name, "\" "));
        for (const std::string& earlier : names)
            if (!name.empty() && earlier == name) name.clear();
        if (!name.empty()) name += unit;
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> plainNames(const std::vector<std::string>& texts) {
    return namesFrom(texts, false, "");
}
std::vector<std::string> powerOnTypeNames(const std::vector<std::string>& texts) {
    return namesFrom(texts, true, "");
}
std::vector<std::string> widthNames(const std::vector<std::string>& texts) {
    return namesFrom(texts, false, " ms");
}
// The screen reads bits 6..5 of the three-bit code.
std::vector<std::string> rateTexts(std::size_t) {
    const std::vector<std::string> t = screenRows(kRateTexts);
    std::vector<std::string> out;
    static_assert(kBaudRateShownField.shift == kBaudRateField.shift);
    for (std::size_t code = 0; code <= kBaudRateField.mask(); ++code)
        out.push_back(t[code & kBaudRateShownField.mask()]);
    return out;
}
// The codes the width tables take as a baud rate; the screen's texts repeat for the others.
std::vector<std::string> baudNames(const std::vector<std::string>&) {
    return {"", "512", "1200", "", "", "", "", "2400"};
}

std::string screenText(const Setting& s, const CodeplugImage& image) {
    return std::string(trim(codeNames(s.kind, image).texts[settingCode(s, image)]));
}
const std::string& codeName(const Setting& s, const CodeplugImage& image) {
    return codeNames(s.kind, image).names[settingCode(s, image)];
}

std::string showNamed(const Setting& s, const CodeplugImage& image) {
    const std::string text = screenText(s, image);
    return text.empty() ? "(no such type: code " + std::to_string(settingCode(s, image)) + ")" : text;
}

std::string showWidth(const Setting& s, const CodeplugImage& image) {
    const std::string text = screenText(s, image);
    return text == "Error" ? text : text + " mSec";
}

std::string showBaud(const Setting& s, const CodeplugImage& image) {
    std::string text = screenText(s, image) + " bps";
    if (codeName(s, image).empty())
        text += " (code " + std::to_string(settingCode(s, image)) + ", widths from the " +
                std::to_string(widthTableBaud(image)) + " tables)";
    return text;
}

std::string writeNamed(const Setting& s, const CodeplugImage& image) {
    const std::string& name = codeName(s, image);
    return name.empty() ? "code " + std::to_string(settingCode(s, image)) : name;
}

std::string noteNamed(const Setting& s, const CodeplugImage& image) {
    return codeName(s, image).empty() ? "shown as " + showValue(s, image) : std::string{};
}

// "code N" for any code the setting's bits can hold.
bool parseRawCode(const Setting& s, std::string_view text, std::uint32_t* code) {
    if (text.size() < 5 || !sameIgnoringCase(text.substr(0, 5), "code ")) return false;
    std::uint32_t v = 0;
    if (!parseUnsigned(trim(text.substr(5)), &v) || v > maxSettingCode(s)) return false;
    *code = v;
    return true;
}

// Sets the code whose name, its last `cut` characters (the unit) left off, is `want`: as it is
// written, else in any letter case.
bool setNamedCode(const Setting& s, std::string_view want, CodeplugImage& image, std::size_t cut = 0) {
    const std::vector<std::string>& names = codeNames(s.kind, image).names;
    for (const bool exact : {true, false})
        for (std::size_t c = 0; c < names.size(); ++c) {
            const std::string_view name =
                std::string_view(names[c]).substr(0, names[c].size() >= cut ? names[c].size() - cut : 0);
            if (!name.empty() && (exact ? name == want : sameIgnoringCase(name, want))) {
                setSettingCode(s, image, static_cast<std::uint32_t>(c));
                return true;
            }
        }
    return false;
}

std::string listNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (n.empty()) continue;
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

bool refuseName(const Setting& s, std::string expected, std::string* why) {
    *why = std::move(expected) + "; or code 0.." + std::to_string(maxSettingCode(s));
    return false;
}

bool setRawCode(const Setting& s, std::string_view text, CodeplugImage& image) {
    std::uint32_t code = 0;
    if (!parseRawCode(s, text, &code)) return false;
    setSettingCode(s, image, code);
    return true;
}

bool parseNamed(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    if (setRawCode(s, text, image) || setNamedCode(s, text, image)) return true;
    return refuseName(s, "expected one of: " + listNames(codeNames(s.kind, image).names), why);
}

// "1200 bps", as show prints it, or "1200".
bool parseBaud(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    return parseNamed(s, withoutUnit(text, {"bps"}), image, why);
}

bool parsePowerOnType(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    if (setRawCode(s, text, image) || setNamedCode(s, text, image)) return true;
    const std::vector<std::string>& names = codeNames(s.kind, image).names;
    if (!names[0].empty() && sameIgnoringCase(trim(text, "\" "), names[0])) {
        setSettingCode(s, image, 0);
        return true;
    }
    return refuseName(s, "expected one of: " + listNames(names), why);
}

// A width typed with fewer decimals than the screen shows: the one table entry whose exact
// value rounds to it ("9.167" for the screen's "9.1667"); -1 when none or several do.
int widthIndexOf(ValueKind kind, std::string_view text, int baud) {
    DecimalNumber typedWidth;
    if (!parseDecimal(text, 6, &typedWidth)) return -1;
    std::int64_t scale = 1;
    for (int i = 0; i < typedWidth.decimals; ++i) scale *= 10;
    // In units of 1/(2 * scale * baud) ms: typed value t, entry e = periods * 1000 / baud.
    const std::int64_t typed = (std::int64_t{typedWidth.whole} * scale + typedWidth.fraction) * 2 * baud;
    const bool rf = kind == ValueKind::rfWidth;
    int found = -1;
    for (int i = rf ? 0 : kPllErrorWidth + 1; i < (rf ? kRfErrorWidth : kPllWidthCount); ++i) {
        const std::int64_t periods = rf ? rfWidthPeriods(i) : pllWidthPeriods(i);
        const std::int64_t entry = periods * 1000 * scale * 2;
        const std::int64_t diff = entry > typed ? entry - typed : typed - entry;
        if (diff < baud) {  // less than half a unit of the last decimal typed
            if (found >= 0) return -1;
            found = i;
        }
    }
    return found;
}

bool parseWidth(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    if (setRawCode(s, text, image)) return true;
    const std::string_view want = withoutUnit(text, {"mSec", "ms"});
    if (setNamedCode(s, want, image, 3)) return true;  // the names end in " ms"
    const int baud = widthTableBaud(image);
    if (const int c = widthIndexOf(s.kind, want, baud); c >= 0) {
        setSettingCode(s, image, static_cast<std::uint32_t>(c));
        return true;
    }
    return refuseName(
        s,
        "expected one of the widths of the " + std::to_string(baud) +
            " bps table (the baud rate line chooses it): " + listNames(codeNames(s.kind, image).names),
        why);
}

// ---- numbers ----

std::string noNote(const Setting&, const CodeplugImage&) {
    return {};
}

std::string writeSevenDigits(const Setting& s, const CodeplugImage& image) {
    return sevenDigits(settingCode(s, image));
}

bool parseSevenDigits(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    std::uint32_t v = 0;
    if (text.size() > 7 || !parseUnsigned(text, &v)) {
        *why = "expected a number of one to seven digits";
        return false;
    }
    const std::uint32_t limit = maxSettingCode(s);
    if (v > limit) {
        *why =
            std::to_string(v) + " is above " + std::to_string(limit) + ", the largest number the field holds";
        return false;
    }
    setSettingCode(s, image, v);
    return true;
}

std::string writeMessageType(const Setting& s, const CodeplugImage& image) {
    const MessageTypeLabel label =
        messageTypeLabel(static_cast<int>(settingCode(s, image)), readDisplayMode(image));
    return std::string(trim(std::string_view(label.data(), label.size())));
}

// Its hexadecimal digit, its label under any display mode, or "code N".
bool parseMessageType(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    if (setRawCode(s, text, image)) return true;
    unsigned t = 16;
    if (!text.empty()) {
        const char c = text[0];
        if (c >= '0' && c <= '9') t = static_cast<unsigned>(c - '0');
        if (c >= 'A' && c <= 'F') t = static_cast<unsigned>(c - 'A' + 10);
        if (c >= 'a' && c <= 'f') t = static_cast<unsigned>(c - 'a' + 10);
    }
    bool named = t < 16 && text.size() == 1;
    for (int m = 0; t < 16 && !named && m < kDisplayModeCount; ++m) {
        const MessageTypeLabel label = messageTypeLabel(static_cast<int>(t), m);
        named = sameIgnoringCase(trim(std::string_view(label.data(), label.size())), text);
    }
    if (!named) {
        *why = "expected a message type: its hexadecimal digit 0..F, or its label such as 0.Digit152";
        return false;
    }
    setSettingCode(s, image, t);
    return true;
}

std::string writeDisplayMode(const Setting& s, const CodeplugImage& image) {
    return std::to_string(settingCode(s, image) + 1);
}

bool parseDisplayMode(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    // show follows the number with the lengths it gives, in brackets.
    text = trim(text.substr(0, text.find('(')));
    std::uint32_t mode = 0;
    if (!parseUnsigned(text, &mode) || mode < 1 || mode > 16) {
        *why = "expected a display mode from 1 to 16";
        return false;
    }
    setSettingCode(s, image, mode - 1);
    return true;
}

std::string writeFrequency(const Setting& s, const CodeplugImage& image) {
    const std::uint32_t v = settingCode(s, image) + kFrequencyBase;  // in units of 100 Hz
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u.%04u MHz", static_cast<unsigned>(v / 10000),
                  static_cast<unsigned>(v % 10000));
    return buf;
}

bool parseFrequency(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    DecimalNumber mhz;
    if (!parseDecimal(withoutUnit(text, {"MHz"}), 4, &mhz)) {
        *why = "expected a frequency in MHz with up to four decimals, e.g. 152.8400 MHz";
        return false;
    }
    std::uint32_t f = mhz.fraction;
    for (int i = mhz.decimals; i < 4; ++i) f *= 10;
    const std::uint64_t units = std::uint64_t{mhz.whole} * 10000 + f;  // 100 Hz
    if (units < kFrequencyBase || units > kFrequencyBase + kMaxFrequencyN) {
        *why = "the frequency must lie from 100.0000 to 519.4303 MHz";
        return false;
    }
    setSettingCode(s, image, static_cast<std::uint32_t>(units - kFrequencyBase));
    return true;
}

std::string writeDelay(const Setting& s, const CodeplugImage& image) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u second", static_cast<unsigned>(2 * (settingCode(s, image) + 1)));
    return buf;
}

bool parseDelay(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    std::uint32_t seconds = 0;
    if (!parseUnsigned(withoutUnit(text, {"seconds", "second", "s"}), &seconds) || seconds < 2 ||
        seconds > 32 || seconds % 2 != 0) {
        *why = "expected an even number of seconds from 02 to 32";
        return false;
    }
    setSettingCode(s, image, seconds / 2 - 1);
    return true;
}

// ---- character codes ----

const std::uint8_t* codesOf(const Setting& s, const CodeplugImage& image) {
    return &image.bytes[static_cast<std::size_t>(s.offset)];
}

std::string showGlyphs(const Setting& s, const CodeplugImage& image) {
    return cellsText(codesOf(s, image), static_cast<std::size_t>(s.length));
}

std::string writeQuoted(const Setting& s, const CodeplugImage& image) {
    return quoteCodes(std::span(codesOf(s, image), static_cast<std::size_t>(s.length)));
}

std::string noteGlyphs(const Setting& s, const CodeplugImage& image) {
    for (int i = 0; i < s.length; ++i)
        if (image[s.offset + i] < 0x20 || image[s.offset + i] > 0x7E)
            return "shown as " + showGlyphs(s, image);
    return {};
}

bool parseCodes(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    std::vector<std::uint8_t> codes;
    if (!parseQuotedCodes(text, &codes, why)) return false;
    if (static_cast<int>(codes.size()) > s.length) {
        *why = "holds " + std::to_string(codes.size()) + " characters; at most " + std::to_string(s.length) +
               " fit";
        return false;
    }
    codes.resize(static_cast<std::size_t>(s.length), ' ');  // as the screens pad a short title
    for (int i = 0; i < s.length; ++i) image[s.offset + i] = codes[static_cast<std::size_t>(i)];
    return true;
}

// ---- bytes that no screen edits ----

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
        i = j - 1;
    }
    return out;
}

std::string writeSpareBits(const Setting& s, const CodeplugImage& image) {
    return hexByte(image[s.offset] & s.mask);
}

std::string noteSpareBits(const Setting& s, const CodeplugImage&) {
    std::string note = bitsText(static_cast<std::uint8_t>(s.mask));
    if (s.offset == kOffBaudRate) note += "; the validity test wants them 0";
    if (s.offset == kOffRfWidth) note += "; the validity test wants bit 2 set, bit 0 clear";
    if (s.offset == kOffPllWidth) note += "; the validity test wants them set";
    return note;
}

bool parseSpareBits(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    unsigned v = 0;
    if (!parseHexByte(text, &v)) {
        *why = "expected a hexadecimal byte such as 0x00";
        return false;
    }
    if (v & ~s.mask) {
        *why = hexByte(v) + " sets bits that other settings hold; only " +
               bitsText(static_cast<std::uint8_t>(s.mask)) + " (mask " + hexByte(s.mask) + ") belong here";
        return false;
    }
    image[s.offset] = static_cast<std::uint8_t>((image[s.offset] & ~s.mask) | v);
    return true;
}

std::string writeHexBytes(const Setting& s, const CodeplugImage& image) {
    std::string out;
    for (int i = 0; i < s.length; ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", image[s.offset + i]);
        if (i) out += ' ';
        out += buf;
    }
    return out;
}

bool parseHexBytes(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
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

std::string writeChecksum(const Setting&, const CodeplugImage& image) {
    return hexByte(image[kOffChecksum]);
}

std::string noteChecksum(const Setting&, const CodeplugImage& image) {
    const std::uint8_t sum = ImageChecksum(image);
    return sum == image[kOffChecksum] ? "correct"
                                      : "does not match the image, whose checksum is " + hexByte(sum);
}

bool parseChecksum(const Setting&, std::string_view text, CodeplugImage& image, std::string* why) {
    unsigned v = 0;
    if (sameIgnoringCase(text, "auto")) {
        image[kOffChecksum] = ImageChecksum(image);  // the caller sets it again once all is read
        return true;
    }
    if (!parseHexByte(text, &v)) {
        *why = "expected a hexadecimal byte such as 0x3E, or auto";
        return false;
    }
    image[kOffChecksum] = static_cast<std::uint8_t>(v);
    return true;
}

// ---- the table ----

// An enumerated kind named by the texts of a screen table.
constexpr KindFormat named(ValueKind kind, CodeTexts texts) {
    return {.kind = kind,
            .texts = texts,
            .names = plainNames,
            .show = showNamed,
            .write = writeNamed,
            .note = noteNamed,
            .parse = parseNamed};
}

// A kind without codes of its own, shown as the text form writes it.
constexpr KindFormat written(ValueKind kind, ValueText write, ValueParser parse, ValueText note = noNote) {
    return {.kind = kind, .show = write, .write = write, .note = note, .parse = parse};
}

// Character codes: their glyphs on the screen, quoted in the text form.
constexpr KindFormat characterCodes(ValueKind kind) {
    return {.kind = kind, .show = showGlyphs, .write = writeQuoted, .note = noteGlyphs, .parse = parseCodes};
}

// The preactive widths, named by the texts of the table the baud rate chooses.
constexpr KindFormat widths(ValueKind kind, CodeTexts texts) {
    return {.kind = kind,
            .texts = texts,
            .names = widthNames,
            .show = showWidth,
            .write = writeNamed,
            .note = noteNamed,
            .parse = parseWidth};
}

constexpr std::array kKindFormats{
    named(ValueKind::enableFlag,
          [](std::size_t) { return std::vector<std::string>(kFlagTexts.begin(), kFlagTexts.end()); }),
    written(ValueKind::address, writeSevenDigits, parseSevenDigits),
    named(ValueKind::alertingType, [](std::size_t) { return screenRows(kAlertingTypeTexts); }),
    named(ValueKind::dataFeature, [](std::size_t) { return screenRows(kDataFeatureTexts); }),
    written(ValueKind::messageType, writeMessageType, parseMessageType),
    written(ValueKind::displayMode, writeDisplayMode, parseDisplayMode),
    characterCodes(ValueKind::dealerNumber),
    written(ValueKind::serialNumber, writeSevenDigits, parseSevenDigits),
    named(ValueKind::iconTiming, [](std::size_t) { return screenRows(kIconTimingTexts); }),
    named(ValueKind::yesNo, [](std::size_t) { return screenRows(kAnswerTexts); }),
    named(ValueKind::yesNoInverted,
          [](std::size_t) {
              std::vector<std::string> t = screenRows(kAnswerTexts);
              return std::vector<std::string>{t[1], t[0]};
          }),
    named(ValueKind::toneTiming, [](std::size_t) { return screenRows(kToneTimingTexts); }),
    written(ValueKind::delaySeconds, writeDelay, parseDelay),
    KindFormat{.kind = ValueKind::powerOnType,
               .texts = [](std::size_t) { return screenRows(kPowerOnTypeTexts); },
               .names = powerOnTypeNames,
               .show = showNamed,
               .write = writeNamed,
               .note = noteNamed,
               .parse = parsePowerOnType},
    characterCodes(ValueKind::powerOnText),
    KindFormat{.kind = ValueKind::baudRate,
               .texts = rateTexts,
               .names = baudNames,
               .show = showBaud,
               .write = writeNamed,
               .note = noteNamed,
               .parse = parseBaud},
    written(ValueKind::frequency, writeFrequency, parseFrequency),
    named(ValueKind::polarity, [](std::size_t) { return screenRows(kPolarityTexts); }),
    named(ValueKind::level, [](std::size_t) { return screenRows(kLevelTexts); }),
    widths(ValueKind::rfWidth, [](std::size_t table) { return screenRows(kRfWidthTexts[table]); }),
    widths(ValueKind::pllWidth, [](std::size_t table) { return screenRows(kPllWidthTexts[table]); }),
    named(ValueKind::numberLength, [](std::size_t) { return screenRows(kNumberLengthTexts); }),
    named(ValueKind::enableDisable, [](std::size_t) { return screenRows(kEnableTexts); }),
    named(ValueKind::lfCheck, [](std::size_t) { return screenRows(kLfTexts); }),
    written(ValueKind::spareBits, writeSpareBits, parseSpareBits, noteSpareBits),
    written(ValueKind::reservedBytes, writeHexBytes, parseHexBytes),
    written(ValueKind::checksum, writeChecksum, parseChecksum, noteChecksum),
};

constexpr bool formatsAreSound() {
    if (kKindFormats.size() != static_cast<std::size_t>(ValueKind::checksum) + 1) return false;
    for (std::size_t i = 0; i < kKindFormats.size(); ++i) {
        const KindFormat& f = kKindFormats[i];
        if (static_cast<std::size_t>(f.kind) != i) return false;  // indexed by kind
        if (!f.show || !f.write || !f.note || !f.parse) return false;
        if ((f.texts == nullptr) != (f.names == nullptr)) return false;
    }
    return true;
}
static_assert(formatsAreSound());

const KindFormat& formatOf(ValueKind kind) {
    return kKindFormats[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string showValue(const Setting& s, const CodeplugImage& image) {
    return formatOf(s.kind).show(s, image);
}

std::string exportValue(const Setting& s, const CodeplugImage& image) {
    return formatOf(s.kind).write(s, image);
}

std::string exportNote(const Setting& s, const CodeplugImage& image) {
    return formatOf(s.kind).note(s, image);
}

bool parseValue(const Setting& s, std::string_view text, CodeplugImage& image, std::string* why) {
    return formatOf(s.kind).parse(s, trim(text), image, why);
}

bool isPreactiveWidth(const Setting& s) {
    return s.kind == ValueKind::rfWidth || s.kind == ValueKind::pllWidth;
}

void resetPreactiveWidth(const Setting& s, CodeplugImage& image) {
    const PreactiveWidths w = preactiveWidthsOf(widthTable(image));
    if (s.kind == ValueKind::rfWidth) setSettingCode(s, image, static_cast<std::uint32_t>(w.rf));
    if (s.kind == ValueKind::pllWidth) writePllWidth(image, w.pll);
}
