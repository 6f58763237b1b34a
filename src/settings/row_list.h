#pragma once
// The list of a series: a spreadsheet's CSV file with one pager per row. The header names the
// columns by the settings of the text form (`map1.a1.address`, `title.text`, ...); a cell is
// the value as the text form writes it, a text also as it stands (`Dr Smith`), and an empty
// cell leaves the image's own value. Each row gives at least one cap code, which no other row
// has. An optional `serial_number` column binds a row to the one pager with that serial number;
// it is not written, since a pager keeps its own. Every row is checked against the image the
// series starts from before any pager is asked for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codeplug/codeplug_image.h"

struct RowListError {
    int line = 0;    ///< 1-based
    int column = 0;  ///< 1-based; 0 for the line as a whole
    std::string reason;
};

/// A cap code that a row gives a slot: the pager's own, held by no other row.
struct RowCapCode {
    int map = 0, slot = 0;
    std::uint32_t address = 0;
    int column = 0;  ///< of its cell, 1-based
};

struct ListRow {
    int line = 0;
    std::optional<std::uint32_t> serial;  ///< the one pager the row is for
    CodeplugImage image;                  ///< the series' image with the row's values, its checksum right
    std::vector<RowCapCode> capCodes;     ///< the cap code cells of the row, in column order
};

struct RowList {
    std::string encoding;  ///< "UTF-8" or "Windows-1252"
    char separator = ',';
    std::vector<std::string> columns;
    std::vector<ListRow> rows;
    std::vector<std::uint32_t> boundSerials;  ///< of the rows bound to a pager, sorted
};

/// Reads the whole file. False, with every error found in line order, when any row or the
/// header is wrong; `out` is then unchanged.
bool readRowList(std::string_view bytes, const CodeplugImage& image, RowList* out,
                 std::vector<RowListError>* errors);

/// Whether row `index` may go to the pager with `serial`: a bound row to that pager alone, and a
/// pager that a row is bound to to that row alone.
bool rowFits(const RowList& list, std::size_t index, std::uint32_t serial);
