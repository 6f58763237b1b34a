// Any bytes as the list file of a series: either rows, each an image that differs from the
// series' image only in the bits of the list's columns (and the widths a changed baud rate sets,
// and the checksum, set right), whose own text gives it back, that breaks no condition of the
// validity test the series' image keeps, whose changed title the pager shows, bound to a
// serial number no other row has and with cap codes no other row has; or errors, each with a
// line of the file, in line order, and shown by the tool with the file's name and no control
// byte.
//
// Input: the file.

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "charset/control_escape.h"
#include "codeplug/default_image.h"
#include "fuzz_support.h"
#include "image_tool/row_list_file.h"
#include "settings/image_report.h"
#include "settings/image_text.h"
#include "settings/list_cell.h"
#include "settings/row_list.h"
#include "settings/setting_table.h"
#include "settings/value_format.h"

namespace {

// Lines as the list counts them: CR LF, CR and LF each end one.
int lineCount(std::string_view text) {
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
    return lines;
}

// The bits a row may change: its columns', the preactive widths' and the checksum's.
std::array<std::uint8_t, kImageSize> changeableBits(const RowList& list) {
    std::array<std::uint8_t, kImageSize> masks{};
    for (const Setting& s : settingTable()) {
        const bool listed = std::find(list.columns.begin(), list.columns.end(), s.name) != list.columns.end();
        if ((listed && s.name != "serial_number") || isPreactiveWidth(s) || s.kind == ValueKind::checksum)
            coveredBits(s, masks);
    }
    return masks;
}

void checkRow(const ListRow& row, const CodeplugImage& base,
              const std::array<std::uint8_t, kImageSize>& changeable) {
    for (std::size_t i = 0; i < kImageSize; ++i)
        FUZZ_CHECK((row.image.bytes[i] & ~changeable[i]) == (base.bytes[i] & ~changeable[i]),
                   "line " + std::to_string(row.line) + " changed a bit of byte " + std::to_string(i) +
                       " that no column names");
    FUZZ_CHECK(row.image[kOffChecksum] == ImageChecksum(row.image));
    CodeplugImage back{};
    std::vector<ImportError> errors;
    FUZZ_CHECK(importText(exportText(row.image), &back, &errors) && back == row.image,
               "the row's image is not one its text gives back");
    const std::vector<std::string> own = validityFailures(base);
    for (const std::string& f : validityFailures(row.image))
        FUZZ_CHECK(std::find(own.begin(), own.end(), f) != own.end(),
                   "the row breaks the validity test: " + f);
    const Setting& title = *findSetting("title.text");
    if (exportValue(title, row.image) != exportValue(title, base))
        for (int i = 0; i < title.length; ++i)
            FUZZ_CHECK(pagerShowsCode(title.kind, row.image[title.offset + i]),
                       "a title code the pager does not show");
}

void checkRows(const RowList& list, const CodeplugImage& base, int lines) {
    FUZZ_CHECK(!list.rows.empty(), "a list without rows");
    const std::array<std::uint8_t, kImageSize> changeable = changeableBits(list);
    std::set<std::uint32_t> serials, capCodes;
    int previous = 1;
    for (const ListRow& row : list.rows) {
        FUZZ_CHECK(row.line > previous && row.line <= lines, "row line " + std::to_string(row.line));
        previous = row.line;
        checkRow(row, base, changeable);
        if (row.serial) FUZZ_CHECK(serials.insert(*row.serial).second, "a serial number bound twice");
        std::set<std::uint32_t> own;
        for (const RowCapCode& c : row.capCodes) own.insert(c.address);
        for (const std::uint32_t c : own) FUZZ_CHECK(capCodes.insert(c).second, "a cap code on two rows");
    }
}

void checkErrors(const std::vector<RowListError>& errors, int lines) {
    FUZZ_CHECK(!errors.empty(), "no error listed");
    int previous = 0;
    for (const RowListError& e : errors) {
        FUZZ_CHECK(e.line >= 1 && e.line <= lines, "line " + std::to_string(e.line) + ": " + e.reason);
        FUZZ_CHECK(e.line >= previous, "errors not in line order");
        FUZZ_CHECK(e.column >= 0 && !e.reason.empty());
        previous = e.line;
    }
}

// The tool's own reading of the bytes in a file: the same verdict, each message with its place.
void checkFile(std::string_view bytes, bool read, const std::vector<RowListError>& errors) {
    const InScratchFolder inScratch;
    { std::ofstream("rows.csv", std::ios::binary | std::ios::trunc).write(bytes.data(), std::ssize(bytes)); }
    RowList list;
    std::vector<std::string> messages;
    FUZZ_CHECK(loadRowList("rows.csv", defaultImage(), &list, &messages) == read);
    FUZZ_CHECK(messages.size() == (read ? 0 : errors.size()));
    for (std::size_t i = 0; i < messages.size(); ++i) {
        FUZZ_CHECK(messages[i].starts_with("rows.csv:" + std::to_string(errors[i].line) + ":"), messages[i]);
        FUZZ_CHECK(!hasControls(messages[i]), "a control byte of the file reached a message");
    }
    clearFolder();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::vector<std::string> seeds{
        "map1.a1.address,title.text\n0500001,Dr Bo\n0500002,Ward 3\n",
        "\xEF\xBB\xBFserial_number;map1.a1.address;map2.a1.address;title.text\r\n1000005;500001;600001;"
        "\"Dr \"\"Bo\"\"\"\r\n;500002;600002;Smith, J\r\n",
        "title.text,dealer_number,map1.a1.address\rMu\xF1oz "
        "\xDF,ACME,0500001\r\"\"\"\\xA1BC\"\"\",,0500002\r",
        "rf.baud_rate,rf.pll_enable_preactive_width,rf.map1.frequency\n512,,152.84 MHz\n2400,code 0,\n,\n\n",
        "map1.a1.address,range_values,display_mode,map1.a1.mode_a.message_type\n"
        "0500001,00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00,3,9.ASCII144\n",
        "map1.a1.address,ward,,map1.a1.address,checksum\n0500001\n\n0500001,a,b,c,d\n",
        "serial_number,title.text,map3.a6.address\n1000005,a,1\n1000005,Caf\xC3\xA9 \xE2\x82\xAC\n\"open\n",
        "title.text\nM\xFCller\nx\x81y\n",
        "\xFF\xFEt\0i\0",
        "",
    };
    writeSeedsIfAsked(*argc, *argv, seeds);
    makeScratchFolder("row_list");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText({data, size});
    const CodeplugImage base = defaultImage();
    RowList list;
    list.encoding = "before";
    std::vector<RowListError> errors{{0, 0, "from before"}};
    const bool read = readRowList(bytes, base, &list, &errors);
    const int lines = lineCount(bytes);
    if (read) {
        FUZZ_CHECK(errors.empty());
        FUZZ_CHECK(list.encoding == "UTF-8" || list.encoding == "Windows-1252", list.encoding);
        checkRows(list, base, lines);
    } else {
        FUZZ_CHECK(list.encoding == "before", "a failed read changed the list");
        checkErrors(errors, lines);
    }
    checkFile(bytes, read, errors);
    return 0;
}
