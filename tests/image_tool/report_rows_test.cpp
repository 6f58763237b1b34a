// What `report` makes of the books' records: cap codes from the image each pager got, its
// title, the problems marked, and the three forms (table, CSV, JSON) saying the same.

#include "image_tool/report_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codeplug/default_image.h"
#include "image_tool/batch_log.h"
#include "image_tool/sha256.h"
#include "support/json_value.h"

namespace {

// Checks how a record of the books becomes a report row, and how rows become a table, CSV and
// JSON, without a ledger or a run of the tool. Records are built in memory: pagerImage() sets the
// serial number and two cap codes in a default image, record() wraps it with a fixed order, time
// and bench, and reportRowOf() turns it into the row under test. The tests compare rows with their
// records, pass control bytes through the text fields, and render one pair of rows in all three
// forms.
std::vector<std::uint8_t> bytesOf(const CodeplugImage& image) {
    return {image.bytes.begin(), image.bytes.end()};
}

/// The default image with its serial number and a cap code in Map1 A1 and Map2 A3.
CodeplugImage pagerImage(std::uint32_t serial, std::uint32_t a1, std::uint32_t b3) {
    CodeplugImage image = defaultImage();
    writeSerialNumber(image, serial);
    // Map and slot count from 0 here, while the report's labels count from 1: (0, 0) is 1:A1 and
    // (1, 2) is 2:A3.
    writeCapCodeAddress(image, 0, 0, a1);
    writeCapCodeAddress(image, 1, 2, b3);
    // The call flips the flag, so it is made only when the slot is disabled; flipping an enabled
    // slot would switch it off and drop its code from the report.
    if (readCapCode(image, 1, 2).disabled) toggleCapCodeFlag(image, 1, 2);
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

// Gives a plain written record without problems; a test then sets just the flags it is about.
PagerRecord record(std::uint32_t serial, const CodeplugImage& image) {
    PagerRecord r;
    r.serial = serial;
    r.order = "ward 7";
    r.time = "2027-01-02T09:14:03+00:00";
    r.result = "written";
    r.bench = "bench1 LPT2";
    r.image = bytesOf(image);
    return r;
}

TEST(ReportRows, CapCodesComeFromTheEnabledSlotsOfTheImageAndProblemsAreMarked) {
    struct Case {
        const char* label;
        PagerRecord record;
        std::vector<std::string> capCodes;  ///< "slot=code"
        std::vector<std::string> problems;
    };
    // Both flags are set to pin the order of the marks: shared_cap_code is expected ahead of
    // programmed_twice, although it is set second here.
    PagerRecord twice = record(1'000'005, pagerImage(1'000'005, 500'000, 600'000));
    twice.programmedTwice = true;
    twice.sharesCapCode = true;
    // With no image to read, the row has to fall back on the codes of the hand-out: map 0, slot 0,
    // code 500'001 becomes 1:A1=0500001.
    PagerRecord noImage;
    noImage.serial = 42;
    noImage.result = "unknown";
    noImage.failedAfterWriteBegan = true;
    noImage.codes = {{.map = 0, .slot = 0, .code = 500'001}};
    PagerRecord forced = record(7, pagerImage(7, 500'002, 600'002));
    forced.forced = true;
    const Case cases[] = {
        {"two slots, programmed twice with a shared code",
         twice,
         {"1:A1=0500000", "2:A3=0600000"},
         {"shared_cap_code", "programmed_twice"}},
        {"no image: the books' hand-out", noImage, {"1:A1=0500001"}, {"write_failed"}},
        {"forced", forced, {"1:A1=0500002", "2:A3=0600002"}, {"forced"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ReportRow row = reportRowOf(c.record);
        std::vector<std::string> codes;
        for (const ReportCapCode& code : row.capCodes)
            codes.push_back(slotLabel(code.map, code.slot) + "=" + code.code);
        EXPECT_EQ(codes, c.capCodes);
        EXPECT_EQ(row.problems, c.problems);
        // A record without an image gives an empty digest, not the SHA-256 of zero bytes.
        EXPECT_EQ(row.imageSha256, c.record.image.empty() ? "" : sha256Hex(c.record.image));
    }
}

TEST(ReportRows, TheTitleIsTheTextFormsAndHostileTextIsEscaped) {
    CodeplugImage image = pagerImage(5, 1, 2);
    // The escape byte starts a terminal sequence, here the one that clears the screen, so printing
    // it raw would act on the reader's terminal.
    const std::string title = "ACME\x1b[2J";
    // Fills the whole text field, with blanks after the title, so that nothing of the default
    // image's own text is left in it.
    for (std::size_t i = 0; i < kPowerOnTextLength; ++i)
        image[kOffPowerOnText + static_cast<int>(i)] =
            i < title.size() ? static_cast<std::uint8_t>(title[i]) : ' ';
    PagerRecord r = record(5, image);
    r.order = "ward\x1b]0;x\a";
    const ReportRow row = reportRowOf(r);
    EXPECT_EQ(row.title.front(), '"') << row.title;
    EXPECT_EQ(row.title.find('\x1b'), std::string::npos) << row.title;
    // Each control byte becomes four visible characters: 0x1B turns into \x1b and the bell into
    // \x07, while the text between them stays as it was.
    EXPECT_EQ(row.order, "ward\\x1b]0;x\\x07");
    for (const std::string& out : {reportText({row}), reportCsv({row})})
        EXPECT_EQ(out.find_first_of("\x1b\a"), std::string::npos) << out;
}

TEST(ReportRows, TheThreeFormsGiveTheSameRows) {
    PagerRecord first = record(1'000'005, pagerImage(1'000'005, 500'000, 600'000));
    // The second code is 0 in an enabled slot. It must still be shown, as 0000000, and not be
    // taken for an empty slot.
    PagerRecord second = record(1'000'006, pagerImage(1'000'006, 500'001, 0));
    second.sharesCapCode = true;
    second.bench = "bench2 LPT1";
    const std::vector<ReportRow> rows{reportRowOf(first), reportRowOf(second)};

    const std::string text = reportText(rows);
    const std::size_t firstLine = text.find('\n');
    EXPECT_EQ(text.substr(0, firstLine).find("Serial"), 0u) << text;
    EXPECT_NE(text.find("1000006  ward 7"), std::string::npos) << text;
    // The table carries only the first 16 digits of the digest; CSV and JSON are checked below for
    // the full one.
    EXPECT_NE(text.find(sha256Hex(first.image).substr(0, 16)), std::string::npos) << text;
    EXPECT_NE(text.find("shared_cap_code: one of its cap codes is on another pager too"), std::string::npos);
    // Every line of the table has its columns where the heading has them.
    const std::size_t problemsAt = text.find("Problems");
    // The heading is the first line, so the offset of "Problems" in the text is also its column;
    // added to the start of the second row it gives the place of that row's mark. The newline in
    // the search picks the cell at the row's end, not the explanation, where a colon follows the
    // name.
    EXPECT_EQ(text.find("shared_cap_code\n"), text.find("1000006") + problemsAt) << text;

    const std::string csv = reportCsv(rows);
    std::vector<std::string> lines;
    // Collects only lines that end in a newline; the three expected are the heading and two rows.
    for (std::size_t from = 0, end = 0; (end = csv.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(csv.substr(from, end - from));
    ASSERT_EQ(lines.size(), 3u) << csv;
    // The cap code columns follow the slots used by the rows, here two, which with the eight fixed
    // columns makes the ten fields counted below.
    EXPECT_EQ(lines[0],
              "serial_number,map1.a1.address,map2.a3.address,title.text,order,time,bench,result,image_sha256,"
              "problems");
    const std::vector<std::string> fields = csvFields(lines[2]);
    ASSERT_EQ(fields.size(), 10u) << lines[2];
    EXPECT_EQ(fields[0], "1000006");
    EXPECT_EQ(fields[1], "0500001");
    EXPECT_EQ(fields[2], "0000000");
    EXPECT_EQ(fields[3], rows[1].title);
    EXPECT_EQ(fields[6], "bench2 LPT1");
    EXPECT_EQ(fields[8], sha256Hex(second.image));
    EXPECT_EQ(fields[9], "shared_cap_code");

    JsonWriter j;
    j.beginObject();
    // Adds its members to an object that is already open, so the caller begins and ends that
    // object.
    addReportJson(j, rows);
    j.endObject();
    JsonValue v;
    std::string why;
    ASSERT_TRUE(parseJson(j.text(), &v, &why)) << why << "\n" << j.text();
    ASSERT_EQ(v["pagers"].items.size(), 2u);
    const JsonValue& p = v["pagers"][1];
    EXPECT_EQ(p["serial_number"].string, "1000006");
    EXPECT_EQ(p["cap_codes"]["1:A1"].string, "0500001");
    EXPECT_EQ(p["cap_codes"]["2:A3"].string, "0000000");
    EXPECT_EQ(p["title"].string, rows[1].title);
    EXPECT_EQ(p["image_sha256"].string, sha256Hex(second.image));
    EXPECT_EQ(p["problems"][0].string, "shared_cap_code");
    EXPECT_EQ(v["pagers"][0]["problems"].items.size(), 0u);
}

}  // namespace
