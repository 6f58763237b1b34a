/*
 * Reads a whole CSV list into one finished image per row, or reports what is wrong with it. The
 * bytes are decoded, split into records, and the first record is turned into columns sorted in
 * settings-table order; the other rows are then applied to copies of the starting image, tested on
 * their own and finally compared with one another. The steps share one error list: a row is
 * dropped when the list has grown while it was read, and the result is handed over only if the
 * list is still empty at the end. rowFits later uses that result to match rows to pagers.
 */
#include "settings/row_list.h"

#include <algorithm>
#include <map>
#include <utility>

#include "settings/image_report.h"
#include "settings/list_cell.h"
#include "settings/number_text.h"
#include "settings/setting_table.h"
#include "settings/spreadsheet_csv.h"
#include "settings/spreadsheet_text.h"
#include "settings/text_parse.h"
#include "settings/value_format.h"

namespace {

constexpr std::string_view kSerialColumn = "serial_number";

/// A column of the header: the setting it gives, or none for the serial number that binds.
struct Column {
    const Setting* setting = nullptr;
    int index = 0;  ///< 0-based field of the record
};

struct Header {
    std::vector<std::string> names;
    std::vector<Column> settings;  ///< in the table's order, so that a row is applied as an import is
    // Stays -1 when the list has no such column; all rows are then unbound.
    int serialColumn = -1;
};

/// What every row is read against.
struct RowContext {
    // Both references point at objects that readRowList keeps alive while the rows are read; a
    // context must not outlive them.
    const Header& header;
    const CodeplugImage& image;
    std::vector<std::string> imageFailures;  ///< of the validity test, the image's own
};

// Why a setting is no column of a list: those that every pager's write sets for itself.
std::string notAColumn(const Setting& s) {
    // An empty result means that the setting may be a column.
    if (s.kind == ValueKind::checksum) return "the checksum is computed for each pager; it is no column";
    if (s.name == "pager_owned")
        return "pager_owned is the pager's own byte, kept at every write; it is no column";
    return {};
}

void readColumn(std::string_view name, int index, int line, Header& h, std::vector<RowListError>* errors) {
    const int column = index + 1;
    // readHeader has already added this name as the last element, so the search stops one short of
    // it; otherwise each named column would be a duplicate of itself.
    for (std::size_t j = 0; j < h.names.size() - 1; ++j)
        if (!name.empty() && h.names[j] == name) {
            errors->push_back(
                {line, column, std::string(name) + " names column " + std::to_string(j + 1) + " already"});
            return;
        }
    // Caught before the lookup because serial_number is also a setting of the table. It therefore
    // stays out of h.settings, and applyCells does not write it into the image.
    if (name == kSerialColumn) {
        h.serialColumn = index;
        return;
    }
    const Setting* s = findSetting(name);
    std::string why = name.empty() ? "the column has no name in the header"
                      : !s         ? "no setting is called \"" + std::string(name) + "\""
                                   : notAColumn(*s);
    if (!why.empty()) {
        errors->push_back({line, column, why});
        return;
    }
    h.settings.push_back({s, index});
}

Header readHeader(const CsvRecord& record, std::vector<RowListError>* errors) {
    Header h;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        // The name is kept even if the column turns out wrong, so that names has one entry per
        // field and readRow can compare the counts.
        h.names.emplace_back(trim(record.fields[i].text));
        readColumn(h.names.back(), static_cast<int>(i), record.fields[i].line, h, errors);
    }
    // The order comes from subtracting pointers, which is defined only within one array:
    // findSetting must return elements of the table itself, not copies.
    const Setting* first = &settingTable().front();
    std::stable_sort(h.settings.begin(), h.settings.end(), [first](const Column& a, const Column& b) {
        return a.setting - first < b.setting - first;
    });
    return h;
}

bool isBlank(const CsvRecord& record) {
    // A quoted cell can contain line breaks, so a newline counts as blank too.
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const CsvField& f) { return trim(f.text, " \t\n").empty(); });
}

// The serial number a row is bound to, by the rules of the image's own field.
void readSerial(const CsvField& cell, int column, ListRow& row, std::vector<RowListError>* errors) {
    const std::string_view text = trim(cell.text);
    // An empty cell leaves the row unbound, free for any pager that no other row claims.
    if (text.empty()) return;
    // The number is parsed into a zeroed throwaway image and read back from there, so the row's
    // own image keeps its serial number bytes.
    CodeplugImage scratch{};
    std::string why;
    if (!parseValue(*findSetting(kSerialColumn), text, scratch, &why)) {
        errors->push_back({cell.line, column, std::string(kSerialColumn) + ": " + why});
        return;
    }
    row.serial = readSerialNumber(scratch);
}

// The row's cells into the image, in the table's order; a baud rate that changes sets the
// preactive widths afresh, as the screen does, unless the row gives them too.
bool applyCells(const Header& h, const CsvRecord& record, ListRow& row, std::vector<RowListError>* errors) {
    // The error list is shared by all rows, so success is judged by whether it grew, not by
    // whether it is empty.
    const std::size_t before = errors->size();
    const CodeplugImage base = row.image;
    bool baudChanged = false;
    for (const Column& c : h.settings) {
        const Setting& s = *c.setting;
        const CsvField& cell = record.fields[static_cast<std::size_t>(c.index)];
        if (trim(cell.text).empty()) {
            if (baudChanged && isPreactiveWidth(s)) resetPreactiveWidth(s, row.image);
            continue;
        }
        std::string why;
        if (!parseListCell(s, cell.text, row.image, &why))
            errors->push_back({cell.line, c.index + 1, s.name + ": " + why});
        // The cap code is read back from the image after parsing. If the parse failed this is the
        // slot's old address, but the error just added makes readRow drop the row.
        if (s.kind == ValueKind::address)
            row.capCodes.push_back(
                {s.map, s.slot, readCapCode(row.image, s.map, s.slot).address, c.index + 1});
        // Compared with the image before any cell was applied, so a cell that repeats the image's
        // own rate does not count as a change.
        if (s.kind == ValueKind::baudRate) baudChanged = settingCode(s, row.image) != settingCode(s, base);
    }
    return errors->size() == before;
}

// The conditions of the validity test that the row breaks and the image it starts from keeps.
void checkValidity(const RowContext& rc, const ListRow& row, std::vector<RowListError>* errors) {
    const std::vector<std::string>& already = rc.imageFailures;
    for (const ValidityFailure& f : validityFailuresBySetting(row.image)) {
        // A condition that the starting image already breaks is not blamed on the row. The two are
        // matched by their text, so both lists must word a condition alike.
        if (std::find(already.begin(), already.end(), f.text) != already.end()) continue;
        // Stays 0, the line as a whole, when none of the list's columns holds a tested bit; with
        // several that do, the last in table order is named.
        int column = 0;
        for (const Column& c : rc.header.settings)
            if (std::find(f.settings.begin(), f.settings.end(), c.setting->name) != f.settings.end())
                column = c.index + 1;
        errors->push_back({row.line, column, "the pager's image would fail the validity test: " + f.text});
    }
}

std::string counted(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::optional<ListRow> readRow(const RowContext& rc, const CsvRecord& record,
                               std::vector<RowListError>* errors) {
    const Header& h = rc.header;
    // Must come first: the column indexes taken from the header are used below on this record's
    // fields without another check.
    if (record.fields.size() != h.names.size()) {
        errors->push_back({record.line, 0,
                           counted(record.fields.size(), "field") + "; the header names " +
                               counted(h.names.size(), "column")});
        return std::nullopt;
    }
    ListRow row{.line = record.line, .serial = std::nullopt, .image = rc.image, .capCodes = {}};
    const std::size_t before = errors->size();
    if (h.serialColumn >= 0)
        readSerial(record.fields[static_cast<std::size_t>(h.serialColumn)], h.serialColumn + 1, row, errors);
    // Validity is tested only when the cells all went in, since a partly filled image could fail
    // for reasons that vanish once the reported cells are corrected. A wrong serial number does
    // not prevent the test.
    if (applyCells(h, record, row, errors)) checkValidity(rc, row, errors);
    // A row without a cap code of its own would give its pager the image's, which every such
    // pager would share.
    if (errors->size() == before && row.capCodes.empty())
        errors->push_back({record.line, 0,
                           "the row gives no cap code: each pager needs one of its own (a column such as "
                           "map1.a1.address, filled in)"});
    if (errors->size() != before) return std::nullopt;
    // Computed last, once no further cell can change the bytes it covers.
    row.image[kOffChecksum] = ImageChecksum(row.image);
    return row;
}

std::string lineText(int line) {
    return "line " + std::to_string(line);
}

// What binds a pager to two rows or gives two pagers one cap code.
void checkAcrossRows(const std::vector<ListRow>& rows, std::vector<RowListError>* errors) {
    // Both maps lead from a number to the line that used it first; try_emplace leaves that entry
    // alone, so a third use is also reported against the first line.
    std::map<std::uint32_t, int> serials;
    std::map<std::uint32_t, int> capCodes;
    for (const ListRow& row : rows) {
        if (row.serial) {
            const auto [it, added] = serials.try_emplace(*row.serial, row.line);
            if (!added)
                errors->push_back({row.line, 0,
                                   "serial number " + sevenDigits(*row.serial) + " is bound to " +
                                       lineText(it->second) + " already; a pager takes one row"});
        }
        std::vector<std::uint32_t> own;
        for (const RowCapCode& c : row.capCodes) {
            if (std::find(own.begin(), own.end(), c.address) != own.end()) continue;
            own.push_back(c.address);
            const auto [it, added] = capCodes.try_emplace(c.address, row.line);
            if (!added)
                errors->push_back({row.line, c.column,
                                   "cap code " + sevenDigits(c.address) + " is on " + lineText(it->second) +
                                       " already; a cap code goes to one pager"});
        }
    }
}

// The rows of the table after its header, the blank ones at its end left out.
std::vector<ListRow> readRows(const RowContext& rc, const CsvTable& table,
                              std::vector<RowListError>* errors) {
    // Trailing blank records are cut off silently, but a blank one between rows is an error below.
    // The limit of 1 keeps the header out of the count.
    std::size_t end = table.records.size();
    while (end > 1 && isBlank(table.records[end - 1])) --end;
    std::vector<ListRow> rows;
    for (std::size_t i = 1; i < end; ++i) {
        const CsvRecord& record = table.records[i];
        if (isBlank(record)) {
            errors->push_back({record.line, 0, "an empty row in the list; each row is a pager"});
            continue;
        }
        // A row that fails has already listed its errors; reading goes on so that one pass reports
        // the faults of the later rows too.
        if (std::optional<ListRow> row = readRow(rc, record, errors)) rows.push_back(std::move(*row));
    }
    // Reported only when nothing else was, because the list is also empty when all its rows
    // failed.
    if (rows.empty() && errors->empty())
        errors->push_back({table.records.front().line, 0, "the list has no rows"});
    return rows;
}

}  // namespace

bool readRowList(std::string_view bytes, const CodeplugImage& image, RowList* out,
                 std::vector<RowListError>* errors) {
    errors->clear();
    SpreadsheetText text;
    SpreadsheetTextError textError;
    if (!decodeSpreadsheetText(bytes, &text, &textError)) {
        errors->push_back({textError.line, 0, textError.reason});
        return false;
    }
    CsvTable table;
    CsvError csvError;
    if (!readCsv(text.text, &table, &csvError)) {
        errors->push_back({csvError.line, 0, csvError.reason});
        return false;
    }
    if (table.records.empty() || isBlank(table.records.front())) {
        errors->push_back(
            {1, 0, "no header: the first line names the columns (map1.a1.address, title.text, ...)"});
        return false;
    }
    const Header header = readHeader(table.records.front(), errors);
    // Rows are not read under a faulty header, where missing columns would bring further errors
    // that say nothing about the rows.
    if (!errors->empty()) return false;
    const RowContext context{.header = header, .image = image, .imageFailures = validityFailures(image)};
    std::vector<ListRow> rows = readRows(context, table, errors);
    checkAcrossRows(rows, errors);
    if (!errors->empty()) {
        // The comparison across rows adds its errors after those of the single rows, so they are
        // sorted by line here; the stable sort keeps errors of one line in the order they were
        // found.
        std::stable_sort(errors->begin(), errors->end(),
                         [](const RowListError& a, const RowListError& b) { return a.line < b.line; });
        return false;
    }
    // Sorted because rowFits looks serial numbers up by binary search.
    std::vector<std::uint32_t> bound;
    for (const ListRow& row : rows)
        if (row.serial) bound.push_back(*row.serial);
    std::sort(bound.begin(), bound.end());
    *out = {std::move(text.encoding), table.separator, header.names, std::move(rows), std::move(bound)};
    return true;
}

// The index must be that of an existing row; it is not checked. If one row is bound to serial
// number 5 and another is unbound, pager 5 fits only the first and pager 6 only the second.
bool rowFits(const RowList& list, std::size_t index, std::uint32_t serial) {
    const std::optional<std::uint32_t>& bound = list.rows[index].serial;
    if (bound) return *bound == serial;
    return !std::binary_search(list.boundSerials.begin(), list.boundSerials.end(), serial);
}
