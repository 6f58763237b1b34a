/*
 * Checks that the text export of an image and its import undo each other, and that an edited text
 * changes the intended bits and the checksum only. Most tests export the default image, swap one
 * line with replaceLine() and import the result. An import with a bad, repeated or missing setting
 * must fail as a whole, with errors that give line numbers; lineOf() finds the numbers to expect.
 */
#include "settings/image_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codeplug/default_image.h"
#include "settings/setting_table.h"

namespace {

CodeplugImage randomImage(std::mt19937& rng) {
    CodeplugImage img;
    for (auto& b : img.bytes) b = static_cast<std::uint8_t>(rng());
    return img;
}

// The line of the text that sets `name`, 1-based.
int lineOf(const std::string& text, const std::string& name) {
    int line = 1;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        // The blank after the name keeps a name from matching a longer one that begins with it;
        // compare() stops at the end of the text by itself.
        if (text.compare(pos, name.size() + 1, name + " ") == 0) return line;
        if (end == std::string::npos) break;
        pos = end + 1;
        ++line;
    }
    return -1;
}

// Swaps one line for another and leaves the numbers of the other lines as they are. The name must
// begin a line after the first, since the search includes the newline before it, and the line must
// end in a newline, which stays in the text; newLine comes without one.
std::string replaceLine(const std::string& text, const std::string& name, const std::string& newLine) {
    const std::size_t start = text.find("\n" + name + " ") + 1;
    const std::size_t end = text.find('\n', start);
    return text.substr(0, start) + newLine + text.substr(end);
}

TEST(ImageText, ImportOfAnExportGivesBackTheSameBytesForRandomImages) {
    std::mt19937 rng(417);
    for (int round = 0; round < 1000; ++round) {
        const CodeplugImage img = randomImage(rng);
        const std::string text = exportText(img);
        // Starts from zeros, so a bit that the import leaves out differs wherever the random image
        // has it set.
        CodeplugImage back{};
        std::vector<ImportError> errors;
        ASSERT_TRUE(importText(text, &back, &errors))
            << "round " << round << ": line " << (errors.empty() ? 0 : errors[0].line) << ": "
            << (errors.empty() ? "" : errors[0].reason);
        ASSERT_EQ(back, img) << "round " << round;
    }
}

TEST(ImageText, ImportOfAnExportOfTheDefaultImageGivesItBack) {
    CodeplugImage back{};
    std::vector<ImportError> errors;
    ASSERT_TRUE(importText(exportText(defaultImage()), &back, &errors));
    EXPECT_EQ(back, defaultImage());
}

TEST(ImageText, EditedValuesInTheScreensTextsLandInTheirBits) {
    // The line to put in, then the byte, the bits of it to look at and the value they must have.
    // The width fills the upper six bits: code 63 is 126 periods, 126 * 1000 / 1200 = 105 ms,
    // stored as 63 << 2.
    struct Case {
        const char* label;
        std::string line;
        int offset;
        std::uint8_t mask, expected;
    };
    static const Case kCases[] = {
        {"cap code address", "map2.a3.address = 1234567", 0x2D + 3 + 6, 0xFF,
         0x96},  // 1234567 << 3 = 0x96B438
        {"title escape", "title.text = \"\\xA1BC\"", 0x8E, 0xFF, 0xA1},
        {"width as the screen writes it", "rf.pll_enable_preactive_width = 105 mSec", 0x8D, 0xFC, 63 << 2},
    };
    const std::string base = exportText(defaultImage());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::string name = c.line.substr(0, c.line.find(' '));
        CodeplugImage img{};
        std::vector<ImportError> errors;
        ASSERT_TRUE(importText(replaceLine(base, name, c.line), &img, &errors))
            << (errors.empty() ? "" : errors[0].reason);
        EXPECT_EQ(img[c.offset] & c.mask, c.expected);
        std::array<std::uint8_t, kImageSize> covered{};
        // Marks the bits that belong to the edited setting, so that the loop can demand the
        // default value in all other bits before the checksum.
        coveredBits(*findSetting(name), covered);
        // The export writes the right checksum as auto: it follows the edit.
        for (int i = 0; i < kOffChecksum; ++i)
            EXPECT_EQ(img[i] & ~covered[static_cast<std::size_t>(i)],
                      defaultImage()[i] & ~covered[static_cast<std::size_t>(i)])
                << "byte " << i;
        EXPECT_EQ(img[kOffChecksum], ImageChecksum(img));
    }
}

TEST(ImageText, WidthsAreReadUnderTheBaudRateOfTheSameText) {
    std::string text = exportText(defaultImage());
    text = replaceLine(text, "rf.baud_rate", "rf.baud_rate = 512");  // from 1200
    // 9 periods at 512 bps last 9 * 1000 / 512 = 17.578 ms. The 1200 bps table has no such width,
    // so the import must use the new rate.
    text = replaceLine(text, "rf.rf_enable_preactive_width", "rf.rf_enable_preactive_width = 17.578 ms");
    text = replaceLine(text, "rf.pll_enable_preactive_width", "rf.pll_enable_preactive_width = 101.563 mSec");
    CodeplugImage img{};
    std::vector<ImportError> errors;
    ASSERT_TRUE(importText(text, &img, &errors)) << (errors.empty() ? "" : errors[0].reason);
    EXPECT_EQ(img[kOffRfWidth] >> 4, 4);
    // Code 26 is 52 periods: 52 * 1000 / 512 = 101.5625, written 101.563.
    EXPECT_EQ(img[kOffPllWidth] >> 2, 26);
}

TEST(ImageText, ChecksumAutoIsComputedAfterAllSettings) {
    std::string text = exportText(defaultImage());
    text = replaceLine(text, "map1.a1.address", "map1.a1.address = 9");
    text = replaceLine(text, "checksum", "checksum = auto");
    CodeplugImage img{};
    std::vector<ImportError> errors;
    ASSERT_TRUE(importText(text, &img, &errors));
    EXPECT_EQ(img[kOffChecksum], ImageChecksum(img));
    // The edit must move the checksum, or a stale one would pass the line above.
    EXPECT_NE(img[kOffChecksum], defaultImage()[kOffChecksum]);
}

TEST(ImageText, EveryBadLineIsReportedWithItsNumberAndNothingChanges) {
    const std::string base = exportText(defaultImage());
    struct Case {
        const char* label;
        std::string name;  // the line replaced
        std::string newLine;
        std::string reasonPart;
    };
    static const Case kCases[] = {
        {"no equals sign", "map1.a1.enable", "map1.a1.enable ENB", "expected `name = value`"},
        {"unknown name", "map1.a1.enable", "map1.a7.enable = ENB", "no setting is called \"map1.a7.enable\""},
        {"bad flag", "map1.a1.enable", "map1.a1.enable = ON", "expected one of: ENB, DSB"},
        {"width unknown at the baud rate", "rf.rf_enable_preactive_width",
         "rf.rf_enable_preactive_width = 17.578 ms", "widths of the 1200 bps table"},
        {"title bad escape", "title.text", "title.text = \"\\q\"", "unknown escape"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::string text = replaceLine(base, c.name, c.newLine);
        CodeplugImage img = defaultImage();
        img[0] = 0x5A;  // any value: it must survive the failed import
        const CodeplugImage before = img;
        std::vector<ImportError> errors;
        EXPECT_FALSE(importText(text, &img, &errors));
        EXPECT_EQ(img, before);
        ASSERT_FALSE(errors.empty());
        // The line is looked up in the text before the edit, since the new line may no longer
        // carry the name; its number is the same in both. Only the first error is checked: a
        // spoiled line can also leave its setting missing.
        EXPECT_EQ(errors[0].line, lineOf(base, c.name));
        EXPECT_NE(errors[0].reason.find(c.reasonPart), std::string::npos) << errors[0].reason;
    }
}

TEST(ImageText, DuplicateAndMissingSettingsAreErrors) {
    const std::string base = exportText(defaultImage());
    const int line = lineOf(base, "display_mode");
    std::string text = base + "display_mode = 2\n";
    CodeplugImage img{};
    std::vector<ImportError> errors;
    EXPECT_FALSE(importText(text, &img, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].reason.find("given again (first in line " + std::to_string(line) + ")"),
              std::string::npos);

    text = replaceLine(base, "display_mode", "# display_mode removed");
    EXPECT_FALSE(importText(text, &img, &errors));
    // The vector still held the error of the first import, so a count of one shows that each
    // import starts its list anew.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].reason, "the setting display_mode is missing");
    EXPECT_GT(errors[0].line, lineOf(base, "checksum"));
}

TEST(ImageText, CommentsAndHashesInsideQuotesAreKept) {
    std::string text = exportText(defaultImage());
    // The first # is inside the quotes and belongs to the title; the second begins a comment.
    text = replaceLine(text, "title.text", "title.text = \"No. #1\"   # my title");
    CodeplugImage img{};
    std::vector<ImportError> errors;
    ASSERT_TRUE(importText(text, &img, &errors)) << (errors.empty() ? "" : errors[0].reason);
    EXPECT_EQ(std::string(img.bytes.begin() + kOffPowerOnText, img.bytes.begin() + kOffPowerOnText + 6),
              "No. #1");
}

}  // namespace
