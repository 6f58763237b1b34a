// The conveniences of the text form: set in place, a validity warning with its line, a checksum
// that an edit leaves alone, a byte-order mark, show's spellings in any case, and the widths that
// follow a changed baud rate as on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "codeplug/default_image.h"
#include "codeplug/preactive_widths.h"
#include "image_tool/tool_commands.h"
#include "image_tool/tool_run.h"
#include "settings/image_report.h"
#include "settings/image_text.h"
#include "settings/setting_table.h"
#include "settings/value_format.h"

namespace {

// The newline before the name and the space after it keep a name from matching inside a longer one
// or inside a value. So the setting must stand below the first line of the text. newLine comes
// without a line end: the old line's own is kept with the rest, and the number of lines stays the
// same.
std::string replaceLine(const std::string& text, const std::string& name, const std::string& newLine) {
    const std::size_t start = text.find("\n" + name + " ") + 1;
    const std::size_t end = text.find('\n', start);
    return text.substr(0, start) + newLine + text.substr(end);
}

// Counts the line ends up to and including the one before the name, then adds 1, since lines count
// from 1. In "a 1\nb 2\n" the match for b is at 3, the first four characters hold one line end,
// and the result is 2.
int lineOf(const std::string& text, const std::string& name) {
    const std::size_t at = text.find("\n" + name + " ");
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n')) + 1;
}

/// The default image at 2400 bps with the widths the screen gives that rate.
CodeplugImage at2400() {
    CodeplugImage image = defaultImage();
    // writeField sets this one field, so the fields that the screen changes along with the rate
    // are written by hand below.
    writeField(image, kBaudRateField, 0b111);
    const PreactiveWidths w = preactiveWidthsOf(2);
    writeField(image, kRfWidthField, w.rf);
    writeField(image, kPllWidthField, w.pll);
    writeField(image, kPllFixedField, kPllFixedCode);
    // Comes last, since the checksum is worked out from the image as it then stands.
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

TEST(ImageSet, ChangesTheNamedSettingsInPlaceAndSaysWhatChanged) {
    ToolFolder dir;
    dir.writeImage("a.eeprom", defaultImage());
    const std::string file = dir.path("a.eeprom");
    // The three arguments differ in form on purpose of the format: a plain value, spaces around
    // the equals sign with the value in lower case, and a quoted text that holds a space.
    ToolRun r = runTool(
        {"set", file, "map1.a2.address=0500000", "map1.a2.enable = enb", "dealer_number=\"ACME 01\""});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    CodeplugImage expected = defaultImage();
    // The indexes count from 0, so map 0, address 1 is map1.a2 in the text.
    writeCapCodeAddress(expected, 0, 1, 500'000);
    // The default is DSB, as the message checked below shows, so one toggle gives ENB.
    toggleCapCodeFlag(expected, 0, 1);
    for (int i = 0; i < kDealerNumberLength; ++i)
        expected[kOffDealerNumber + i] = static_cast<std::uint8_t>("ACME 01"[i]);
    expected[kOffChecksum] = ImageChecksum(expected);
    EXPECT_EQ(dir.readImage("a.eeprom"), expected) << "a right checksum stays right";
    EXPECT_NE(r.err.find(file + ": map1.a2.address 0000000 -> 0500000\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file + ": map1.a2.enable DSB -> ENB\n"), std::string::npos) << r.err;
    // The checksum byte did change with the edit, but that is not reported as a changed setting.
    EXPECT_EQ(r.err.find("checksum"), std::string::npos) << r.err;

    // Nothing is changed when any value is refused; every refusal is named.
    r = runTool({"set", file, "map1.a3.address=2097152", "map1.a9.enable=ENB", "display_mode",
                 "display_mode=2", "display_mode=3"});
    EXPECT_EQ(r.code, kExitBadFile);
    // Five arguments give four errors: display_mode=2 is good by itself, and the second value for
    // the same name is the one refused. The highest address, 2097151, is 2^21 - 1.
    for (const char* part :
         {"set: map1.a3.address: 2097152 is above 2097151", "set: no setting is called \"map1.a9.enable\"",
          "set: \"display_mode\": expected NAME=VALUE", "set: display_mode is given twice", "4 errors; "})
        EXPECT_NE(r.err.find(part), std::string::npos) << part << " in\n" << r.err;
    // The accepted display_mode=2 was not written either: one refusal holds back the whole run.
    // The folder must also hold no leftover file.
    EXPECT_EQ(dir.readImage("a.eeprom"), expected);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.eeprom"});

    // A wrong checksum stays as it is, unless auto is asked for.
    CodeplugImage stale = defaultImage();
    // Flipping bits makes the byte wrong whatever it was: here 0x56 becomes 0x47.
    stale[kOffChecksum] ^= 0x11;
    dir.writeImage("b.eeprom", stale);
    ASSERT_EQ(runTool({"set", dir.path("b.eeprom"), "display_mode=3"}).code, kExitOk);
    // Compared with the checksum of the edited image, not of the default one, since display_mode
    // has changed the bytes it is worked out from.
    EXPECT_NE(dir.readImage("b.eeprom")[kOffChecksum], ImageChecksum(dir.readImage("b.eeprom")));
    ASSERT_EQ(runTool({"set", dir.path("b.eeprom"), "checksum=AUTO"}).code, kExitOk);
    EXPECT_EQ(runTool({"check", dir.path("b.eeprom")}).code, kExitOk);

    // Standard input to standard output.
    const std::string bytes(reinterpret_cast<const char*>(defaultImage().bytes.data()), kImageSize);
    // The same three edits as above, so the same expected image serves; the address is given
    // without its leading zero this time.
    r = runTool({"set", "-", "map1.a2.address=500000", "map1.a2.enable=ENB", "dealer_number=\"ACME 01\""},
                bytes);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // The length is given because an image may hold zero bytes, at which a string built from the
    // pointer alone would end.
    EXPECT_EQ(r.out, std::string(reinterpret_cast<const char*>(expected.bytes.data()), kImageSize));
}

TEST(ImageSet, ABaudRateChangeSetsTheWidthsAsTheScreenDoesUnlessTheyAreGiven) {
    ToolFolder dir;
    dir.writeImage("a.eeprom", defaultImage());
    ToolRun r = runTool({"set", dir.path("a.eeprom"), "rf.baud_rate=2400 BPS"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // The whole image is compared, so the widths, the fixed PLL field and the checksum must all
    // have followed the one setting named.
    EXPECT_EQ(dir.readImage("a.eeprom"), at2400());
    EXPECT_NE(r.err.find("rf.rf_enable_preactive_width"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(with the baud rate, as the screen sets it)"), std::string::npos) << r.err;

    // Back to the default, since a second run on the 2400 bps image would find the rate unchanged
    // and leave the widths alone.
    dir.writeImage("a.eeprom", defaultImage());
    const CodeplugImage a2400 = at2400();
    const std::string pll = exportValue(*findSetting("rf.pll_enable_preactive_width"), a2400);
    r = runTool({"set", dir.path("a.eeprom"), "rf.baud_rate=2400", "rf.rf_enable_preactive_width=code 2"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const CodeplugImage got = dir.readImage("a.eeprom");
    // The RF width is the upper four bits of its byte and the PLL width the upper six of its own,
    // hence the shifts by 4 and 2.
    EXPECT_EQ(got[kOffRfWidth] >> 4, 2) << "given, so kept";
    EXPECT_EQ(got[kOffPllWidth] >> 2, preactiveWidthsOf(2).pll) << "not given, so set as the screen does";

    // The same rate again is no change: the widths stay.
    dir.writeImage("a.eeprom", defaultImage());
    // The address is there so that the run has a real change to make while the rate stays at 1200.
    ASSERT_EQ(runTool({"set", dir.path("a.eeprom"), "rf.baud_rate=1200", "map1.a1.address=1"}).code, kExitOk);
    EXPECT_EQ(dir.readImage("a.eeprom")[kOffRfWidth], defaultImage()[kOffRfWidth]);
}

TEST(ImageText, AnImportThatFailsTheValidityTestIsWarnedOfByLineAndNotWritten) {
    ToolFolder dir;
    std::string text =
        runTool({"export", "-"},
                std::string(reinterpret_cast<const char*>(defaultImage().bytes.data()), kImageSize))
            .out;
    // Taken before the edit; it still holds afterwards, as replaceLine puts one line in place of
    // one.
    const int line = lineOf(text, "title.text");
    // The doubled backslash puts the four characters \x1E into the file, so it is the import that
    // turns them into the byte 0x1E.
    text = replaceLine(text, "title.text", "title.text = \"\\x1EHELLO\"");
    dir.writeText("a.txt", text);
    ToolRun r = runTool({"import", dir.path("a.txt"), "-o", dir.path("a.eeprom")});
    EXPECT_EQ(r.code, kExitBadFile);
    EXPECT_NE(r.err.find("rv417k-image: warning: " + dir.path("a.txt") + ":" + std::to_string(line) +
                         ": title.text: power-on title character 1 (byte 0x8E) is 0x1E"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("not written (--allow-invalid writes it)"), std::string::npos) << r.err;
    // A refused import must not leave even an empty output file behind.
    EXPECT_FALSE(dir.exists("a.eeprom"));

    r = runTool({"import", "--allow-invalid", dir.path("a.txt"), "-o", dir.path("a.eeprom")});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("written all the same, as --allow-invalid asks"), std::string::npos);
    EXPECT_EQ(dir.readImage("a.eeprom")[kOffPowerOnText], 0x1E);

    // set warns the same way, naming the setting.
    r = runTool({"set", dir.path("a.eeprom"), "spare.0x88=0x01"});
    EXPECT_EQ(r.code, kExitBadFile);
    // The value given is 0x01, but the message shows the whole byte: 0x41 is 0x40 + 0x01, and the
    // 0x40 belongs to bits that this setting leaves alone.
    EXPECT_NE(r.err.find("warning: spare.0x88: byte 0x88 is 0x41"), std::string::npos) << r.err;
}

TEST(ImageText, ARightChecksumIsWrittenAsAutoSoThatAnEditTouchesItsOwnLineAlone) {
    const std::string text = exportText(defaultImage());
    const std::size_t line = text.find("\nchecksum ");
    ASSERT_NE(line, std::string::npos);
    // The seven characters from the equals sign run through the line end, so a note after auto
    // would fail the comparison.
    EXPECT_EQ(text.substr(text.find('=', line), 7), "= auto\n") << "with no note either";
    CodeplugImage stale = defaultImage();
    stale[kOffChecksum] = 0x00;
    EXPECT_NE(exportText(stale).find("= 0x00  # does not match the image, whose checksum is 0x56\n"),
              std::string::npos);

    // One line edited: the image's checksum follows.
    CodeplugImage edited{};
    std::vector<ImportError> errors;
    // The exported text says checksum = auto, so the import works the byte out anew after the
    // edit; a number there would have gone stale.
    ASSERT_TRUE(importText(replaceLine(text, "display_mode", "display_mode = 7"), &edited, &errors));
    EXPECT_EQ(edited[kOffChecksum], ImageChecksum(edited));
    CodeplugImage expected = defaultImage();
    // Mode 7 in the text is 6 in the image, which counts from 0.
    writeDisplayMode(expected, 6);
    expected[kOffChecksum] = ImageChecksum(expected);
    EXPECT_EQ(edited, expected);
}

TEST(ImageText, AByteOrderMarkAndShowsSpellingsInAnyCaseAreTaken) {
    CodeplugImage img{};
    std::vector<ImportError> errors;
    // The three bytes in front are the byte-order mark in UTF-8; without skipping them the import
    // would take them as part of the first line.
    ASSERT_TRUE(importText("\xEF\xBB\xBF" + exportText(defaultImage()), &img, &errors));
    EXPECT_EQ(img, defaultImage());

    // Every value as show prints it, in upper and in lower case, gives the same bits; the
    // character codes alone keep their case, since the case is the value.
    CodeplugImage image = defaultImage();
    writeDisplayMode(image, 8);
    // Needed for the export to say auto. With the old byte the base text would carry a number that
    // does not match the image.
    image[kOffChecksum] = ImageChecksum(image);
    const std::string base = exportText(image);
    // Puts one shown value at a time into an otherwise unchanged text, so a failure points at a
    // single setting, which the trace names together with its spelling.
    for (const Setting& s : settingTable()) {
        if (s.kind == ValueKind::dealerNumber || s.kind == ValueKind::powerOnText) continue;
        for (const bool upper : {true, false}) {
            std::string shown = shownValue(s, image);
            for (char& c : shown) c = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
            SCOPED_TRACE(s.name + " = " + shown);
            CodeplugImage back{};
            // errors[0] is read only when the import fails, so an empty list does no harm on
            // success.
            ASSERT_TRUE(importText(replaceLine(base, s.name, s.name + " = " + shown), &back, &errors))
                << errors[0].reason;
            EXPECT_EQ(back, image);
        }
    }
}

TEST(ImageText, LeftOutWidthsAreTheOnesTheScreenGivesTheTextsBaudRate) {
    std::string text = exportText(defaultImage());
    text = replaceLine(text, "rf.baud_rate", "rf.baud_rate = 2400");
    // A comment in place of the line leaves the setting out altogether, which is not the same as
    // giving it an empty value.
    text = replaceLine(text, "rf.rf_enable_preactive_width", "# width left out");
    text = replaceLine(text, "rf.pll_enable_preactive_width", "# width left out");
    text = replaceLine(text, "checksum", "checksum = auto");
    CodeplugImage img{};
    std::vector<ImportError> errors;
    ASSERT_TRUE(importText(text, &img, &errors)) << errors[0].reason;
    // at2400 builds its image field by field without the import, so it checks the filled-in widths
    // independently, along with the checksum worked out from them.
    EXPECT_EQ(img, at2400());
}

}  // namespace
