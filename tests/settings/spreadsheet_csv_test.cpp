/*
 * Checks how CSV text is split into records and fields, which separator is found, and which line
 * numbers the records, fields and errors carry. An accepted text goes through readCsv, and shown
 * then flattens each record to one string, so that a single comparison covers texts and line
 * numbers together. For a refused text the line and the key phrase of the reason are checked.
 */
#include "settings/spreadsheet_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A record as "line: field|field|...", each field with its own line where it differs.
std::string shown(const CsvRecord& r) {
    std::string out = std::to_string(r.line) + ":";
    for (std::size_t i = 0; i < r.fields.size(); ++i) {
        out += (i ? "|" : " ") + r.fields[i].text;
        if (r.fields[i].line != r.line) out += "@" + std::to_string(r.fields[i].line);
    }
    return out;
}

TEST(SpreadsheetCsv, ReadsRecordsAsSpreadsheetsSaveThem) {
    static const struct {
        const char* label;
        std::string text;
        // readCsv is not told the separator and has to find it in the text; a text with neither
        // kind, even an empty one, gives a comma.
        char separator;
        std::vector<std::string> records;
    } kCases[] = {
        {"LF", "a,b\n1,2\n", ',', {"1: a|b", "2: 1|2"}},
        {"no line end at the end", "a,b\n1,2", ',', {"1: a|b", "2: 1|2"}},
        {"CR LF", "a,b\r\n1,2\r\n", ',', {"1: a|b", "2: 1|2"}},
        {"CR alone", "a,b\r1,2\r", ',', {"1: a|b", "2: 1|2"}},
        {"semicolons", "a;b\n1,5;2\n", ';', {"1: a|b", "2: 1,5|2"}},
        {"more commas than semicolons", "a;x,b\n", ',', {"1: a;x|b"}},
        {"a separator in quotes does not count", "\"a;x\",b\n", ',', {"1: a;x|b"}},
        {"quotes doubled inside quotes", "\"Dr \"\"Bo\"\"\",x\n", ',', {"1: Dr \"Bo\"|x"}},
        {"line breaks inside quotes, each kind",
         "\"1\r\n2\r3\n4\",x\ny,z\n",
         ',',
         {"1: 1\n2\n3\n4|x@4", "5: y|z"}},
        {"a field after a multi-line one has its own line", "a,\"x\ny\",b\n", ',', {"1: a|x\ny|b@2"}},
        {"empty fields", ",,\n", ',', {"1: ||"}},
        {"empty lines are records of one empty field", "a\n\n\n", ',', {"1: a", "2: ", "3: "}},
        {"an empty quoted field", "\"\",b\n", ',', {"1: |b"}},
        {"a quote inside an unquoted field is a character", "a\"b,c\n", ',', {"1: a\"b|c"}},
        {"nothing", "", ',', {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        CsvTable table;
        CsvError err;
        ASSERT_TRUE(readCsv(c.text, &table, &err)) << err.line << ": " << err.reason;
        EXPECT_EQ(table.separator, c.separator);
        std::vector<std::string> records;
        for (const CsvRecord& r : table.records) records.push_back(shown(r));
        EXPECT_EQ(records, c.records);
    }
}

TEST(SpreadsheetCsv, NamesTheLineOfAQuoteLeftOpenAndOfTextAfterAClosingQuote) {
    static const struct {
        const char* label;
        std::string text;
        int line;
        const char* reason;
    } kCases[] = {
        {"open at the end", "a,b\n1,\"2\n3\n", 2, "no closing quote"},
        {"text after the closing quote", "a,b\n\"1\"x,2\n", 2, "text after a field's closing quote"},
        {"after a multi-line field", "a\n\"1\n2\" 3\n", 3, "text after a field's closing quote"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        CsvTable table;
        CsvError err;
        ASSERT_FALSE(readCsv(c.text, &table, &err));
        EXPECT_EQ(err.line, c.line);
        EXPECT_NE(err.reason.find(c.reason), std::string::npos) << err.reason;
    }
}

}  // namespace
