/*
 * Checks the reading of a CSV list in which each row describes one pager: readRowList() takes the
 * file's bytes and a base image and gives each row an image, its cap codes and perhaps a serial
 * number. The tests follow accepted files through encoding, separator, quoting and empty cells,
 * then check that a row changes nothing else and that faults are named by line and column. A list
 * with faults is refused as a whole. At the end, rowFits() uses the serial numbers of a list to
 * decide which pager may take which row.
 */
#include "settings/row_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "codeplug/default_image.h"
#include "settings/setting_table.h"
#include "settings/value_format.h"

namespace {

using namespace std::string_literals;

// The value in the form of the text export, which the expected values below use too. The name must
// exist, since the pointer from findSetting() is dereferenced.
std::string valueOf(const CodeplugImage& image, const std::string& name) {
    return exportValue(*findSetting(name), image);
}

// Writes one error per line as line:column: reason, the form of the expected texts below. Column 0
// marks an error that concerns the whole row or file, such as a wrong number of fields.
std::string errorsText(const std::vector<RowListError>& errors) {
    std::string out;
    for (const RowListError& e : errors)
        out += std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.reason + "\n";
    return out;
}

/// A row as the test expects it: its line, serial number (0: none) and some of its values.
struct ExpectedRow {
    int line;
    std::uint32_t serial;
    // Only the settings named here are compared; an empty map checks just the line, the serial
    // number and the checksum.
    std::map<std::string, std::string> values;
};

TEST(RowList, ReadsASpreadsheetsListAsItComes) {
    // Short titles are filled with blanks to 14 characters: Dr Bo gets nine. Text is converted to
    // code page 437 from either encoding, so ñ is \xA4 and ß is \xE1, both from the Windows-1252
    // bytes 0xF1 and 0xDF and from UTF-8. When a row changes the baud rate to 512 and leaves the
    // width empty, the width is 39.0625 ms, 20 periods of the new rate; a row that gives a width
    // keeps its own.
    static const struct {
        const char* label;
        std::string file;
        // What the reader must find out by itself: the file is passed without a hint about its
        // encoding or separator.
        const char* encoding;
        char separator;
        std::vector<ExpectedRow> rows;
    } kCases[] = {
        {"commas and LF",
         "map1.a1.address,title.text\n0500001,Dr Bo\n0500002,Ward 3\n",
         "UTF-8",
         ',',
         {{2, 0, {{"map1.a1.address", "0500001"}, {"title.text", "\"Dr Bo         \""}}},
          {3, 0, {{"map1.a1.address", "0500002"}, {"title.text", "\"Ward 3        \""}}}}},
        {"CR LF, a byte order mark, a cap code without its leading zeros",
         "\xEF\xBB\xBFmap1.a1.address,title.text\r\n500001,Dr Bo\r\n",
         "UTF-8",
         ',',
         {{2, 0, {{"map1.a1.address", "0500001"}, {"title.text", "\"Dr Bo         \""}}}}},
        {"CR alone, and no line end at the end",
         "map1.a1.address\r0500001\r0500002",
         "UTF-8",
         ',',
         {{2, 0, {{"map1.a1.address", "0500001"}}}, {3, 0, {{"map1.a1.address", "0500002"}}}}},
        {"semicolons, as a spreadsheet with a decimal comma saves",
         "map1.a1.address;title.text\n0500001;Smith, J\n",
         "UTF-8",
         ';',
         {{2, 0, {{"map1.a1.address", "0500001"}, {"title.text", "\"Smith, J      \""}}}}},
        {"quotes around a separator and a doubled quote",
         "title.text,map1.a1.address\n\"Dr \"\"Bo\"\"\",0500001\n\"a,b\",\"0500002\"\n",
         "UTF-8",
         ',',
         {{2, 0, {{"title.text", "\"Dr \\\"Bo\\\"       \""}}},
          {3, 0, {{"title.text", "\"a,b           \""}, {"map1.a1.address", "0500002"}}}}},
        {"Windows-1252 text, converted",
         "title.text,map1.a1.address\nMu\xF1oz \xDF,0500001\n",
         "Windows-1252",
         ',',
         {{2, 0, {{"title.text", "\"Mu\\xA4oz \\xE1       \""}}}}},
        {"UTF-8 title characters the pager shows",
         "title.text,map1.a1.address\nMuñoz ß ░,0500001\n",
         "UTF-8",
         ',',
         {{2, 0, {{"title.text", "\"Mu\\xA4oz \\xE1 \\xB0     \""}}}}},
        {"the text form's quoted codes in a cell",
         "title.text,map1.a1.address\n\"\"\"\\xA1BC\"\"\",0500001\n",
         "UTF-8",
         ',',
         {{2, 0, {{"title.text", "\"\\xA1BC           \""}}}}},
        {"an empty cell keeps the image's value; blanks around a value are dropped",
         "map1.a1.address,map1.a2.address,title.text,dealer_number\n0500001,,Dr Bo, ACME \n 0500002 "
         ",0600002,,\n",
         "UTF-8",
         ',',
         {{2,
           0,
           {{"map1.a2.address", "0000000"},
            {"title.text", "\"Dr Bo         \""},
            {"dealer_number", "\" ACME  \""}}},
          {3, 0, {{"map1.a1.address", "0500002"}, {"title.text", "\"  RV417K PAGER\""}}}}},
        {"blank lines and empty rows at the end",
         "map1.a1.address,title.text\n0500001,x\n,\n\n\r\n",
         "UTF-8",
         ',',
         {{2, 0, {{"map1.a1.address", "0500001"}}}}},
        {"serial numbers bind rows; they are not written",
         "serial_number,map1.a1.address\n1000005,0500001\n,0500002\n42,0500003\n",
         "UTF-8",
         ',',
         {{2, 1000005, {{"serial_number", "0000000"}}}, {3, 0, {}}, {4, 42, {}}}},
        {"a baud rate that changes sets the widths afresh unless the row gives them",
         "rf.baud_rate,rf.pll_enable_preactive_width,map1.a1.address\n512,,0500001\n512,code 0,0500002\n",
         "UTF-8",
         ',',
         {{2, 0, {{"rf.baud_rate", "512"}, {"rf.pll_enable_preactive_width", "39.0625 ms"}}},
          {3, 0, {{"rf.pll_enable_preactive_width", "code 0"}}}}},
        {"the same shared setting in every row",
         "map2.a1.enable,map1.a1.address\nDSB,0500001\nDSB,0500002\n",
         "UTF-8",
         ',',
         {{2, 0, {{"map2.a1.enable", "DSB"}}}, {3, 0, {{"map2.a1.enable", "DSB"}}}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        RowList list;
        std::vector<RowListError> errors;
        ASSERT_TRUE(readRowList(c.file, defaultImage(), &list, &errors)) << errorsText(errors);
        EXPECT_EQ(list.encoding, c.encoding);
        EXPECT_EQ(list.separator, c.separator);
        // The loop indexes both lists by the same number, so it must not start when the lengths
        // differ.
        ASSERT_EQ(list.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const ListRow& row = list.rows[i];
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(row.line, c.rows[i].line);
            EXPECT_EQ(row.serial.value_or(0), c.rows[i].serial);
            // The number that binds a row stays out of its image: with 1000005 in the cell,
            // serial_number is still 0000000.
            for (const auto& [name, value] : c.rows[i].values)
                EXPECT_EQ(valueOf(row.image, name), value) << name;
            // Each row's values alter its image, so each image needs a checksum of its own,
            // computed after them.
            EXPECT_EQ(row.image[kOffChecksum], ImageChecksum(row.image));
        }
    }
}

TEST(RowList, ChangesOnlyWhatARowGives) {
    CodeplugImage image = defaultImage();
    // The default checksum is right, so one more, modulo 256, is sure to be wrong.
    image[kOffChecksum] =
        static_cast<std::uint8_t>(image[kOffChecksum] + 1);  // a stale checksum is set right
    RowList list;
    std::vector<RowListError> errors;
    ASSERT_TRUE(readRowList("map2.a3.address,title.text\n0123456,\n", image, &list, &errors))
        << errorsText(errors);
    // The expected image is built from the same stale image: only the address and the checksum are
    // altered, so any other changed byte fails the comparison. The empty title cell must leave the
    // title alone.
    CodeplugImage expected = image;
    writeCapCodeAddress(expected, 1, 2, 123456);
    expected[kOffChecksum] = ImageChecksum(expected);
    EXPECT_EQ(list.rows.at(0).image, expected);
    ASSERT_EQ(list.rows[0].capCodes.size(), 1u);
    // Map and slot count from 0, the column from 1: map2.a3.address in the first column gives 1, 2
    // and 1.
    EXPECT_EQ(list.rows[0].capCodes[0].map, 1);
    EXPECT_EQ(list.rows[0].capCodes[0].slot, 2);
    EXPECT_EQ(list.rows[0].capCodes[0].address, 123456u);
    EXPECT_EQ(list.rows[0].capCodes[0].column, 1);
}

TEST(RowList, NamesTheLineAndColumnOfEveryFault) {
    static const struct {
        const char* label;
        // A std::string and not a char pointer, since the UTF-16 case holds NUL bytes, at which a
        // plain C string would end.
        std::string file;
        std::string errors;  ///< "line:column: reason", one per line
    } kCases[] = {
        {"a cap code that is no number", "serial_number,map1.a1.address\n1,0500001\n2,05x0002\n",
         "3:2: map1.a1.address: expected a number of one to seven digits\n"},
        {"a cap code beyond 21 bits", "map1.a1.address\n2097152\n",
         "2:1: map1.a1.address: 2097152 is above 2097151, the largest number the field holds\n"},
        {"a title character outside code page 437", "map1.a1.address,title.text\n0500001,Dr € 5\n",
         "2:2: title.text: character 4, \"€\", is not one the pager has (it is not in code page 437)\n"},
        {"a title character the pager does not show", "title.text\nCafé\n",
         "2:1: title.text: character 4, \"é\", would be code 0x82, which the pager does not show "
         "(only 0x20..0x7E and 0xA1..0xFE)\n"},
        {"a quoted title code the pager does not show", "title.text\n\"\"\"ab\\x07\"\"\"\n",
         "2:1: title.text: character 3 is code 0x07, which the pager does not show "
         "(only 0x20..0x7E and 0xA1..0xFE)\n"},
        {"a dealer number shows less than a title", "dealer_number\nA\xC3\xB1\n",
         "2:1: dealer_number: character 2, \"ñ\", would be code 0xA4, which the pager does not show "
         "(only 0x20..0x7E)\n"},
        {"a title too long", "title.text\n123456789012345\n",
         "2:1: title.text: holds 15 characters; at most 14 fit\n"},
        {"a line break in a title, and the lines after it",
         "title.text,map1.a1.address\n\"Dr\nBo\",0500001\nx,bad\n",
         "2:1: title.text: character 3, \"\n\", is not one the pager has (it is not in code page 437)\n"
         "4:2: map1.a1.address: expected a number of one to seven digits\n"},
        {"an unknown column, a nameless one, one named twice", "map1.a1.address,ward,,map1.a1.address\n",
         "1:2: no setting is called \"ward\"\n"
         "1:3: the column has no name in the header\n"
         "1:4: map1.a1.address names column 1 already\n"},
        {"the checksum and the pager's own byte are no columns", "checksum,pager_owned\n",
         "1:1: the checksum is computed for each pager; it is no column\n"
         "1:2: pager_owned is the pager's own byte, kept at every write; it is no column\n"},
        {"rows with too few and too many fields", "map1.a1.address,title.text\n0500001\n0500002,a,b\n",
         "2:0: 1 field; the header names 2 columns\n"
         "3:0: 3 fields; the header names 2 columns\n"},
        {"a serial number that is none", "serial_number\n12345678\n",
         "2:1: serial_number: expected a number of one to seven digits\n"},
        {"the same serial number bound twice",
         "serial_number,map1.a1.address\n1000005,0500001\n1000006,0500002\n1000005,0500003\n",
         "4:0: serial number 1000005 is bound to line 2 already; a pager takes one row\n"},
        {"the same cap code on two rows, in any slot",
         "map1.a1.address,map2.a1.address\n0500001,0600001\n0500002,0500001\n",
         "3:2: cap code 0500001 is on line 2 already; a cap code goes to one pager\n"},
        {"a row without a cap code of its own", "map1.a1.address,title.text\n0500001,a\n,b\n",
         "3:0: the row gives no cap code: each pager needs one of its own (a column such as "
         "map1.a1.address, filled in)\n"},
        {"a list without a cap code column", "title.text\na\n",
         "2:0: the row gives no cap code: each pager needs one of its own (a column such as "
         "map1.a1.address, filled in)\n"},
        {"an empty row between rows", "map1.a1.address\n0500001\n\n0500002\n",
         "3:0: an empty row in the list; each row is a pager\n"},
        {"a header and no rows", "map1.a1.address\n\n", "1:0: the list has no rows\n"},
        {"no header", "\n",
         "1:0: no header: the first line names the columns (map1.a1.address, title.text, ...)\n"},
        {"an empty file", "",
         "1:0: no header: the first line names the columns (map1.a1.address, title.text, ...)\n"},
        {"a quote left open", "title.text\n\"abc\n", "2:0: a field's opening quote has no closing quote\n"},
        {"a byte Windows-1252 leaves undefined", "title.text\nM\xFCller\nx\x81y\n",
         "3:0: byte 0x81 is not text: the file is not UTF-8, and Windows-1252 leaves that byte undefined\n"},
        {"UTF-16", "\xFF\xFEt\0i\0"s,
         "1:0: a NUL byte: not the text of a CSV file (UTF-16? save it as CSV in UTF-8 or Windows-1252)\n"},
        {"UTF-8's byte order mark on other text", "\xEF\xBB\xBFtitle.text\r\nM\xFCller\r\n",
         "2:0: byte 0xFC is not UTF-8, though the file begins with UTF-8's byte order mark\n"},
        {"a row whose image fails the validity test",
         "map1.a1.address,range_values\n0500001,FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "00\n",
         "2:2: the pager's image would fail the validity test: "},
        {"every bad row, in line order", "map1.a1.address,title.text\nx,a\n0500001,é\n0500001,b\n",
         "2:1: map1.a1.address: expected a number of one to seven digits\n"
         "3:2: title.text: character 1, \"é\", would be code 0x82, which the pager does not show "
         "(only 0x20..0x7E and 0xA1..0xFE)\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        RowList list;
        // A mark that must survive, because a refused file may not leave a half-filled list
        // behind.
        list.encoding = "before";
        std::vector<RowListError> errors;
        EXPECT_FALSE(readRowList(c.file, defaultImage(), &list, &errors));
        // Compares as much of the errors as the case spells out. The case of the failed validity
        // test leaves out the end of its message this way; errors after the given text are not
        // compared.
        EXPECT_EQ(errorsText(errors).substr(0, c.errors.size()), c.errors);
        EXPECT_EQ(list.encoding, "before") << "a failed read changed the list";
    }
}

TEST(RowList, AValidityFailureOfTheImageItselfIsNotTheRows) {
    CodeplugImage image = defaultImage();
    image[0x9C] = 0xFF;  // a range value beyond its limit
    image[0x9D] = 0xFF;
    RowList list;
    std::vector<RowListError> errors;
    // The row gives only an address, so it did not cause the failure and is accepted; in the table
    // above, a row that sets range_values itself is refused.
    EXPECT_TRUE(readRowList("map1.a1.address\n0500001\n", image, &list, &errors)) << errorsText(errors);
}

TEST(RowList, GivesABoundRowToItsPagerAloneAndThatPagerNoOtherRow) {
    RowList list;
    std::vector<RowListError> errors;
    // Rows 0 and 2 are open to any pager without a row of its own; row 1 is bound to 1000005 and
    // row 3 to 42. The addresses all differ because a cap code may stand in one row only.
    ASSERT_TRUE(readRowList("serial_number,map1.a1.address\n,1\n1000005,2\n,3\n42,4\n", defaultImage(), &list,
                            &errors))
        << errorsText(errors);
    // The row is an index from 0, not a line of the file. Serial 42 does not fit the open row 0,
    // because row 3 is its own, while 7 is bound nowhere and so fits row 0 but not the bound row
    // 1.
    static const struct {
        std::size_t row;
        std::uint32_t serial;
        bool fits;
    } kCases[] = {
        {0, 7, true},  {0, 1000005, false}, {0, 42, false},     {1, 1000005, true},
        {1, 7, false}, {1, 42, false},      {2, 1000006, true}, {3, 42, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", serial " + std::to_string(c.serial));
        EXPECT_EQ(rowFits(list, c.row, c.serial), c.fits);
    }
}

}  // namespace
