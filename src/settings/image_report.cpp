/*
 * Turns a codeplug image into text for a reader: a full listing of its settings, a verdict on its
 * validity and checksum, and a comparison of two images setting by setting. The listing, the
 * comparison and the tracing of faults to settings walk settingTable(), so their output follows
 * the order of that table within each part. The validity conditions are tested in one place, which
 * yields both the plain failure texts and the failures matched to settings by the bits they share.
 * The images are only read, and nothing is kept between calls.
 */
#include "settings/image_report.h"

#include <algorithm>
#include <cstdio>

#include "charset/utf8.h"
#include "codeplug/display_mode.h"
#include "screen/value_texts.h"
#include "settings/number_text.h"
#include "settings/setting_table.h"
#include "settings/value_format.h"

namespace {

std::string padded(std::string s, std::size_t width) {
    // Widths count characters, and values hold UTF-8 glyphs.
    const std::size_t chars = utf8Length(s);
    // A text already at or over the width comes back whole, so a long value pushes the rest of its
    // row to the right instead of being cut.
    if (chars < width) s.append(width - chars, ' ');
    return s;
}

constexpr std::array<std::string_view, 4> kModeRowNames{"A-Mode", "B-Mode", "C-Mode", "D-Mode"};

// The map window as the screen lays it out: the six slots side by side, the Main row with
// the cap codes and three rows per function mode.
void showMap(std::string& out, const CodeplugImage& image, int map) {
    // The cast needs the three map groups to be the values 0, 1 and 2 of SettingGroup, the numbers
    // that showText passes.
    const GroupInfo g = groupInfo(static_cast<SettingGroup>(map));
    out += std::string(g.title) + " " + std::string(g.hotKey) + "\n";
    // Nine blanks, the width of each row label below, so that the slot columns line up.
    std::string header = "         ";
    for (int s = 0; s < kSlotsPerMap; ++s) header += padded("    A" + std::to_string(s + 1), 12);
    while (header.back() == ' ') header.pop_back();
    out += header + "\n";
    std::string row = "    Main ";
    for (int s = 0; s < kSlotsPerMap; ++s) {
        const CapCode c = readCapCode(image, map, s);
        // A flag, a blank and seven digits take 11 characters, one less than the column. Even a
        // ten-digit number would fit with its terminator: 3 + 1 + 10 + 1 = 15.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s %07u", kFlagTexts[c.disabled ? 1 : 0].data(),
                      static_cast<unsigned>(c.address));
        row += padded(buf, 12);
    }
    while (row.back() == ' ') row.pop_back();
    out += row + "\n";
    const std::vector<Setting>& table = settingTable();
    // Finds the setting by its place and kind rather than by a computed index. Where the table has
    // no such setting the text is empty, and padding keeps the column in place.
    const auto value = [&](int slot, int mode, ValueKind kind) {
        for (const Setting& s : table)
            if (s.map == map && s.slot == slot && s.mode == mode && s.kind == kind)
                return showValue(s, image);
        return std::string();
    };
    for (int m = 0; m < kModesPerSlot; ++m) {
        std::string alert = "  " + std::string(kModeRowNames[static_cast<std::size_t>(m)]) + " ";
        std::string feature = "   Alert ";
        std::string type = "    Type ";
        for (int s = 0; s < kSlotsPerMap; ++s) {
            alert += padded(value(s, m, ValueKind::alertingType), 12);
            feature += padded(value(s, m, ValueKind::dataFeature), 12);
            type += padded(value(s, m, ValueKind::messageType), 12);
        }
        for (std::string* r : {&alert, &feature, &type}) {
            while (!r->empty() && r->back() == ' ') r->pop_back();
            out += *r + "\n";
        }
    }
}

std::string displayModeDetail(const CodeplugImage& image) {
    const int m = readDisplayMode(image);
    // The display mode is used directly as the index, so it must lie within kTagLengths.
    const TagLengths& t = kTagLengths[static_cast<std::size_t>(m)];
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "  (types 0--7/8--B/C--F: %d/%d/%d characters per line, tag number length %d/%d/%d)",
                  kCharsPerLineLow, kCharsPerLineHigh, kCharsPerLineHigh, t.low, t.mid, t.high);
    return buf;
}

}  // namespace

// The steps build on each other: quotes show where a text begins and ends, the display mode gains
// its detail, and pager_owned comes last because its raw byte replaces the value altogether.
std::string shownValue(const Setting& s, const CodeplugImage& image) {
    std::string value = showValue(s, image);
    if (s.kind == ValueKind::dealerNumber || s.kind == ValueKind::powerOnText) value = "\"" + value + "\"";
    if (s.kind == ValueKind::displayMode) value += displayModeDetail(image);
    if (s.name == "pager_owned") value = hexByte(image[kOffPagerOwned]);
    return value;
}

namespace {

void showGroup(std::string& out, const CodeplugImage& image, SettingGroup group) {
    const GroupInfo g = groupInfo(group);
    out += std::string(g.title);
    if (!g.hotKey.empty()) out.append(" ").append(g.hotKey);
    out += "\n";
    // The pointers are used after the loop that gathers them, so settingTable() must refer to a
    // table that outlives it.
    std::vector<const Setting*> shown;
    for (const Setting& s : settingTable())
        if (s.group == group && (group != SettingGroup::notEdited || s.name == "pager_owned"))
            shown.push_back(&s);
    std::size_t width = 0;
    // size() counts bytes while padded counts characters. A label with multi-byte glyphs can
    // therefore widen the column but not upset its alignment.
    for (const Setting* s : shown) width = std::max(width, s->label.size());
    for (const Setting* s : shown)
        out += "  " + padded(s->label, width) + "  " + shownValue(*s, image) + "\n";
}

}  // namespace

std::string showText(const CodeplugImage& image) {
    std::string out;
    for (int map = 0; map < 3; ++map) {
        showMap(out, image, map);
        out += "\n";
    }
    for (SettingGroup g : {SettingGroup::displayMode, SettingGroup::dealerSerial, SettingGroup::iconSetup,
                           SettingGroup::operationSetup, SettingGroup::powerOnTitle, SettingGroup::rfReceiver,
                           SettingGroup::fourLine, SettingGroup::notEdited}) {
        showGroup(out, image, g);
        out += "\n";
    }
    return out + verdictText(image);
}

namespace {

// A broken condition: its words, and the byte and bits it tests.
struct BrokenCondition {
    std::string text;
    int offset;
    // The same mask applies to each of the length bytes from offset on.
    std::uint8_t mask;
    int length = 1;
};

// Adds one entry for each condition that fails: fixed bits first, then title characters, then
// range values. An empty result means that the image passes.
std::vector<BrokenCondition> brokenConditions(const CodeplugImage& image) {
    std::vector<BrokenCondition> out;
    char buf[160];
    for (const FixedBits& f : kFixedBits)
        if (!f.holdIn(image)) {
            std::snprintf(buf, sizeof buf, "byte 0x%02X is 0x%02X; AND 0x%02X must give 0x%02X", f.offset,
                          image[f.offset], f.mask, f.value);
            out.push_back({buf, f.offset, f.mask});
        }
    for (int i = 0; i < kPowerOnTextLength; ++i) {
        const int off = kOffPowerOnText + i;
        if (!isValidTitleCode(image[off])) {
            std::snprintf(buf, sizeof buf,
                          "power-on title character %d (byte 0x%02X) is 0x%02X; bit 7 ignored, it must be "
                          "0x%02X or more",
                          i + 1, off, image[off], kPowerOnTextMinimum);
            // Bit 7 plays no part in the test, so a setting that covers only that bit is not named
            // for this failure.
            out.push_back({buf, off, 0x7F});
        }
    }
    for (int i = 0; i < kRangeValueCount; ++i) {
        if (!isValidRangeValue(image, i)) {
            const unsigned v = rangeValue(image, i);
            // Two bytes per value: for i = 2 they are kOffRangeValues + 4 and + 5, and the message
            // calls it value 3.
            const int off = kOffRangeValues + 2 * i;
            std::snprintf(
                buf, sizeof buf,
                "16-bit value %d at 0x%02X..0x%02X (low byte first) is 0x%04X (%u); it must be below "
                "0x%04X (%u)",
                i + 1, off, off + 1, v, v, kRangeLimit, kRangeLimit);
            out.push_back({buf, off, 0xFF, 2});
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> validityFailures(const CodeplugImage& image) {
    std::vector<std::string> out;
    for (BrokenCondition& b : brokenConditions(image)) out.push_back(std::move(b.text));
    return out;
}

// Names for each failure the settings that own at least one of the tested bits. That can be
// several settings, or none, and a failure without a setting is still reported.
std::vector<ValidityFailure> validityFailuresBySetting(const CodeplugImage& image) {
    std::vector<ValidityFailure> out;
    for (BrokenCondition& b : brokenConditions(image)) {
        ValidityFailure f{std::move(b.text), {}};
        for (const Setting& s : settingTable()) {
            // Starts from zero for each setting, so bits of the one before cannot count.
            std::array<std::uint8_t, kImageSize> mask{};
            coveredBits(s, mask);
            bool holds = false;
            for (int i = b.offset; i < b.offset + b.length; ++i)
                if (mask[static_cast<std::size_t>(i)] & b.mask) holds = true;
            if (holds) f.settings.push_back(s.name);
        }
        out.push_back(std::move(f));
    }
    return out;
}

std::string verdictText(const CodeplugImage& image) {
    std::string out;
    const std::vector<std::string> failures = validityFailures(image);
    if (failures.empty()) {
        out += "Validity test  passed\n";
    } else {
        out += "Validity test  FAILED\n";
        for (const std::string& f : failures) out += "               - " + f + "\n";
    }
    // Tested apart from validity: an image can fail the conditions above and still carry a correct
    // checksum.
    const std::uint8_t sum = ImageChecksum(image);
    if (sum == image[kOffChecksum])
        out += "Checksum       " + hexByte(sum) + ", correct\n";
    else
        out += "Checksum       WRONG: byte 0xFF holds " + hexByte(image[kOffChecksum]) +
               ", the image's checksum is " + hexByte(sum) + "\n";
    return out;
}

std::vector<SettingDifference> differences(const CodeplugImage& a, const CodeplugImage& b, int first,
                                           int last) {
    std::vector<SettingDifference> out;
    for (const Setting& s : settingTable()) {
        // Bits, not texts, decide: a message type's label follows the display mode and a
        // width's text the baud rate, yet the setting itself is the same.
        std::array<std::uint8_t, kImageSize> mask{};
        // The mask picks out the bits that belong to this setting. With bytes 0x16 and 0x14 the
        // XOR is 0x02: a setting with mask 0x06 differs, one with mask 0x0C does not.
        coveredBits(s, mask);
        bool same = true;
        // Both ends are included, so last must stay below kImageSize. A setting with no bits in
        // the range counts as the same.
        for (int i = first; i <= last; ++i)
            if ((a[i] ^ b[i]) & mask[static_cast<std::size_t>(i)]) same = false;
        if (!same) out.push_back({s.name, exportValue(s, a), exportValue(s, b)});
    }
    return out;
}

std::string diffText(const std::vector<SettingDifference>& diffs, std::string_view nameA,
                     std::string_view nameB) {
    if (diffs.empty()) return "The images hold the same settings.\n";
    // The headings count towards the widths too, so short names and values still line up under
    // them. The last column needs no width, as nothing follows it.
    std::size_t w0 = std::string_view("setting").size(), w1 = nameA.size();
    for (const SettingDifference& d : diffs) {
        w0 = std::max(w0, d.name.size());
        w1 = std::max(w1, d.a.size());
    }
    std::string out =
        padded("setting", w0) + "  " + padded(std::string(nameA), w1) + "  " + std::string(nameB) + "\n";
    for (const SettingDifference& d : diffs)
        out += padded(d.name, w0) + "  " + padded(d.a, w1) + "  " + d.b + "\n";
    return out;
}

bool isPagerOwned(std::string_view name) {
    return name == "serial_number" || name == "pager_owned";
}

VerifyReport verifyImage(const CodeplugImage& file, const CodeplugImage& pager) {
    VerifyReport report;
    // The file goes first, so in each difference a is the file's value and b the pager's.
    for (SettingDifference& d : differences(file, pager)) {
        // A differing checksum goes into neither list, even when it is the only difference.
        if (d.name == "checksum") continue;
        (isPagerOwned(d.name) ? report.pagerOwned : report.differences).push_back(std::move(d));
    }
    return report;
}
