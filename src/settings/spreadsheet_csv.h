#pragma once
// CSV as spreadsheets save it: fields in double quotes where they hold a separator, a quote
// ("" inside) or a line break; CR LF, CR or LF line ends; `,` or, where the decimal point is a
// comma, `;` between fields, told apart by the first line.

#include <string>
#include <string_view>
#include <vector>

struct CsvField {
    std::string text;  ///< without its quotes; a line break inside is "\n"
    int line = 0;      ///< where the field begins, 1-based
};

struct CsvRecord {
    int line = 0;
    std::vector<CsvField> fields;
};

struct CsvTable {
    char separator = ',';
    std::vector<CsvRecord> records;  ///< no record for the line end that closes the text
};

struct CsvError {
    int line = 0;
    std::string reason;
};

/// `;` separates when the first line holds more of them than commas outside quotes; else `,`.
char csvSeparatorOf(std::string_view text);

/// False, with the line, for a quote that no quote closes and for text after a closing quote.
bool readCsv(std::string_view text, CsvTable* out, CsvError* err);
