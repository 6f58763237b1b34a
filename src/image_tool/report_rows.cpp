/*
 * Turns ledger records into report rows and writes the rows as a text table, as CSV or as JSON.
 * reportRowOf does the interpreting once: it reads cap codes and title out of the stored image,
 * hashes it and turns the record's flags into problem keys. The three writers work from finished
 * rows alone, so they agree on the values and differ only in layout. The problem table supplies
 * both the keys put in the rows and the words that explain them below the text table.
 */
#include "image_tool/report_rows.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <utility>

#include "charset/control_escape.h"
#include "image_tool/batch_log.h"
#include "image_tool/sha256.h"
#include "settings/number_text.h"
#include "settings/setting_table.h"
#include "settings/value_format.h"

namespace {

struct ProblemInfo {
    std::string_view key, words;
};
// The order matters twice: reportRowOf picks keys by index, and the explanations under the text
// table follow it. Moving an entry means moving its flag in reportRowOf as well.
constexpr std::array kProblems{
    ProblemInfo{"write_failed", "a write began and failed: the pager may hold part of its image"},
    ProblemInfo{"shared_cap_code", "one of its cap codes is on another pager too"},
    ProblemInfo{"programmed_twice", "programmed twice in its order"},
    ProblemInfo{"forced", "a cap code handed out again by --force"},
};

// An image of full size decides alone: its enabled slots are listed, and if it has none the list
// stays empty. The codes recorded beside it serve only when the image is absent or of another
// size.
std::vector<ReportCapCode> capCodesOf(const PagerRecord& record) {
    std::vector<ReportCapCode> out;
    if (record.image.size() == static_cast<std::size_t>(kImageSize)) {
        CodeplugImage image;
        std::copy(record.image.begin(), record.image.end(), image.bytes.begin());
        for (int map = 0; map < static_cast<int>(kMapBlockOffsets.size()); ++map)
            for (int slot = 0; slot < kSlotsPerMap; ++slot)
                if (const CapCode c = readCapCode(image, map, slot); !c.disabled)
                    out.push_back({map, slot, sevenDigits(c.address)});
        return out;
    }
    for (const SlotCode& c : record.codes) out.push_back({c.map, c.slot, sevenDigits(c.code)});
    return out;
}

// Gives an empty title when the setting is not found or the image is not of full size; the size
// test also keeps the copy within the image's bytes.
std::string titleOf(const std::vector<std::uint8_t>& bytes) {
    const Setting* title = findSetting("title.text");
    if (!title || bytes.size() != static_cast<std::size_t>(kImageSize)) return {};
    CodeplugImage image;
    std::copy(bytes.begin(), bytes.end(), image.bytes.begin());
    return exportValue(*title, image);
}

std::string capCodesText(const ReportRow& row) {
    std::string out;
    for (const ReportCapCode& c : row.capCodes)
        out += (out.empty() ? "" : " ") + slotLabel(c.map, c.slot) + "=" + c.code;
    return out;
}

// The separator goes in only once there is text before it, so one word stands alone and two give
// "write_failed,forced".
std::string joined(const std::vector<std::string>& words, std::string_view between) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : std::string(between)) + w;
    return out;
}

}  // namespace

// Map and slot count from 0 inside the program and from 1 in the label: map 0, slot 2 gives
// "1:A3".
std::string slotLabel(int map, int slot) {
    return std::to_string(map + 1) + ":A" + std::to_string(slot + 1);
}

// A key that the table does not hold comes back unchanged, so the caller still has something to
// show.
std::string problemWords(const std::string& key) {
    for (const ProblemInfo& p : kProblems)
        if (p.key == key) return std::string(p.words);
    return key;
}

// Control characters in the record's text fields are escaped here, once for all the writers. The
// hash is taken of any image that is not empty, even one whose size rules out reading a title from
// it.
ReportRow reportRowOf(const PagerRecord& record) {
    ReportRow row{.serial = sevenDigits(record.serial),
                  .order = escapeControls(record.order),
                  .time = escapeControls(record.time),
                  .bench = escapeControls(record.bench),
                  .result = escapeControls(record.result),
                  .title = titleOf(record.image),
                  .imageSha256 = record.image.empty() ? "" : sha256Hex(record.image),
                  .capCodes = capCodesOf(record),
                  .problems = {}};
    // The array has the size of the problem table, so a flag too many does not compile. A problem
    // added to the table without a flag here does compile, but its entry stays false and is never
    // marked.
    const std::array<std::pair<bool, std::string_view>, kProblems.size()> marks{{
        {record.failedAfterWriteBegan, kProblems[0].key},
        {record.sharesCapCode, kProblems[1].key},
        {record.programmedTwice, kProblems[2].key},
        {record.forced, kProblems[3].key},
    }};
    for (const auto& [marked, key] : marks)
        if (marked) row.problems.emplace_back(key);
    return row;
}

namespace {

/// The text table's columns: a heading and the value of a row.
struct TextColumn {
    std::string_view heading;
    std::string (*value)(const ReportRow&);
};
// The table shows the start of the hash; --csv and --json give all of it.
constexpr std::size_t kShownHash = 16;
// The order here is the order on screen. Headings, cells and widths are all built by walking this
// array, so a new column needs only an entry, whose function must capture nothing to convert to
// the plain pointer.
constexpr std::array kTextColumns{
    TextColumn{"Serial", [](const ReportRow& r) { return r.serial; }},
    TextColumn{"Order", [](const ReportRow& r) { return r.order; }},
    TextColumn{"Time", [](const ReportRow& r) { return r.time; }},
    TextColumn{"Bench", [](const ReportRow& r) { return r.bench; }},
    TextColumn{"Result", [](const ReportRow& r) { return r.result; }},
    TextColumn{"Cap codes", capCodesText},
    TextColumn{"Title", [](const ReportRow& r) { return r.title; }},
    TextColumn{"Image", [](const ReportRow& r) { return r.imageSha256.substr(0, kShownHash); }},
    TextColumn{"Problems", [](const ReportRow& r) { return joined(r.problems, ","); }},
};

/// The columns a cell takes on a terminal: one per UTF-8 character (a title's CP437 letters).
std::size_t widthOf(std::string_view cell) {
    // Skips UTF-8 continuation bytes, those of the form 10xxxxxx: "é" is the two bytes C3 A9 and
    // counts as one.
    return static_cast<std::size_t>(std::count_if(
        cell.begin(), cell.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

/// The line of the table, each cell padded to its column's width but the last.
std::string tableLine(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        line += cells[i];
        // The width must be at least the cell's own, since the subtraction is unsigned; reportText
        // ensures it by taking the maximum over all lines. In a column 7 wide, "Serial" gets 7 - 6
        // + 2 = 3 blanks.
        if (i + 1 < cells.size()) line += std::string(widths[i] - widthOf(cells[i]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // An empty last cell would otherwise leave the padding of the cell before it at the line's
    // end, hence the trimming above.
    return line + "\n";
}

}  // namespace

std::string reportText(const std::vector<ReportRow>& rows) {
    // The first line is set aside for the headings, so they count towards the widths like any
    // other cells.
    std::vector<std::vector<std::string>> cells(1);
    for (const TextColumn& c : kTextColumns) cells[0].emplace_back(c.heading);
    for (const ReportRow& r : rows) {
        // The reference holds only for this turn of the loop, as the next emplace_back may move
        // the lines.
        std::vector<std::string>& line = cells.emplace_back();
        for (const TextColumn& c : kTextColumns) line.push_back(c.value(r));
    }
    std::vector<std::size_t> widths(kTextColumns.size(), 0);
    for (const auto& line : cells)
        for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], widthOf(line[i]));
    std::string out;
    for (const auto& line : cells) out += tableLine(line, widths);
    // Collects each key once however many rows carry it. The loop below walks the problem table
    // rather than this set, so the explanations come in table order, not alphabetically.
    std::set<std::string> seen;
    for (const ReportRow& r : rows) seen.insert(r.problems.begin(), r.problems.end());
    if (!seen.empty()) out += "\nProblems:\n";
    for (const ProblemInfo& p : kProblems)
        if (seen.count(std::string(p.key)))
            out += "  " + std::string(p.key) + ": " + std::string(p.words) + "\n";
    return out;
}

namespace {

/// The slots that any row has enabled, in map and slot order.
std::vector<std::pair<int, int>> slotsOf(const std::vector<ReportRow>& rows) {
    // The set drops repeats and sorts by map, then slot: (1,0), (0,2), (0,2) become (0,2), (1,0).
    std::set<std::pair<int, int>> slots;
    for (const ReportRow& r : rows)
        for (const ReportCapCode& c : r.capCodes) slots.insert({c.map, c.slot});
    return {slots.begin(), slots.end()};
}

// Gives an empty string for a slot the row has not enabled, which becomes an empty CSV field.
std::string codeIn(const ReportRow& row, std::pair<int, int> slot) {
    for (const ReportCapCode& c : row.capCodes)
        if (c.map == slot.first && c.slot == slot.second) return c.code;
    return {};
}

}  // namespace

std::string reportCsv(const std::vector<ReportRow>& rows) {
    // Header and lines both walk this one list, which keeps the columns aligned. With slots 1:A1
    // and 2:A3, a pager that has only the second gives its serial number, an empty field and then
    // the code.
    const std::vector<std::pair<int, int>> slots = slotsOf(rows);
    std::string out = "serial_number";
    for (const auto& [map, slot] : slots)
        out += ",map" + std::to_string(map + 1) + ".a" + std::to_string(slot + 1) + ".address";
    out += ",title.text,order,time,bench,result,image_sha256,problems\n";
    for (const ReportRow& r : rows) {
        out += r.serial;
        for (const auto& slot : slots) out += "," + codeIn(r, slot);
        for (const std::string* field : {&r.title, &r.order, &r.time, &r.bench, &r.result, &r.imageSha256})
            out += "," + csvField(*field);
        // Blanks between the keys keep the field free of commas.
        out += "," + csvField(joined(r.problems, " ")) + "\n";
    }
    return out;
}

// The writer must already be inside an object, because this adds a "pagers" member to it; that
// object is left open for the caller's further fields.
void addReportJson(JsonWriter& j, const std::vector<ReportRow>& rows) {
    j.key("pagers").beginArray();
    for (const ReportRow& r : rows) {
        j.beginObject().field("serial_number", r.serial).key("cap_codes").beginObject();
        for (const ReportCapCode& c : r.capCodes) j.field(slotLabel(c.map, c.slot), c.code);
        j.endObject().field("title", r.title).field("order", r.order).field("time", r.time);
        j.field("bench", r.bench).field("result", r.result);
        // A row without an image has an empty hash, written as null so that it cannot be taken for
        // a hash value.
        if (r.imageSha256.empty())
            j.key("image_sha256").null();
        else
            j.field("image_sha256", r.imageSha256);
        j.key("problems").beginArray();
        for (const std::string& p : r.problems) j.value(p);
        j.endArray().endObject();
    }
    j.endArray();
}
