#pragma once
// What `report` prints of each pager the books know: its serial number, the cap codes of its
// slots, its title, when and where it was last programmed, how that ended, the hash of the
// image it got, and its problems, as a table for a reader, CSV for a spreadsheet or a
// carrier's provisioning import, or JSON.

#include <string>
#include <vector>

#include "image_tool/json_writer.h"
#include "ledger/ledger.h"

/// A slot's cap code as the report gives it: "1:A1" and seven digits.
struct ReportCapCode {
    int map = 0, slot = 0;
    std::string code;
};

/// One pager's row, every value as text from outside made safe to print.
struct ReportRow {
    std::string serial, order, time, bench, result, title, imageSha256;
    /// The enabled slots of the image it got (those the books handed out when there is none).
    std::vector<ReportCapCode> capCodes;
    /// Each problem's key (write_failed, shared_cap_code, programmed_twice, forced).
    std::vector<std::string> problems;
};

ReportRow reportRowOf(const PagerRecord& record);

/// "1:A1", as --slot names a slot.
std::string slotLabel(int map, int slot);
/// The problem's words for a reader: "a write began and failed", ...
std::string problemWords(const std::string& key);

/// A table with a header line, one line per pager, then what the problems mean.
std::string reportText(const std::vector<ReportRow>& rows);
/// A header, then one line per pager; a column per slot that any pager has enabled, named as
/// the setting (map1.a1.address).
std::string reportCsv(const std::vector<ReportRow>& rows);
/// "pagers": [{...}] into the object being written.
void addReportJson(JsonWriter& j, const std::vector<ReportRow>& rows);
