/*
 * Checks rv417k-image where no pager is involved: exit codes, messages, help texts and the files
 * the commands leave behind. All tests but the last call the tool through runTool and look at its
 * exit code and captured streams; the last one starts the real binary. Tests that need files work
 * in a ToolFolder of their own, where an image passes from command to command: export turns it
 * into text, import turns the text back, and check or diff judges the result. The default image
 * serves both as starting point and as expected content.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "codeplug/default_image.h"
#include "image_tool/tool_commands.h"
#include "image_tool/tool_run.h"

namespace {

std::string replaceLine(const std::string& text, const std::string& name, const std::string& newLine) {
    // Looking for a newline before the name and a space after it finds the name only as a whole
    // word at the start of a line; + 1 then steps over that newline. The name must be in the text
    // and below its first line, and its line must end in a newline, which is kept: for b in "a\nb
    // = 1\nc", start is 2 and end is 7.
    const std::size_t start = text.find("\n" + name + " ") + 1;
    const std::size_t end = text.find('\n', start);
    return text.substr(0, start) + newLine + text.substr(end);
}

TEST(ImageToolUsage, ExitCodesOfTheCommandLine) {
    ToolFolder dir;
    dir.writeImage("a.eeprom", defaultImage());
    const std::string a = dir.path("a.eeprom");
    struct Case {
        const char* label;
        std::vector<std::string> args;
        int code;
        std::string errPart;
    };
    // Where a usage error needs a file name it gets the existing image a, so a missing file cannot
    // be what fails. After -- the word -q is a file name, which is why that case ends as a bad
    // file and not as a usage error.
    const Case cases[] = {
        {"no command", {}, kExitUsage, "Usage: rv417k-image COMMAND"},
        {"unknown command", {"frobnicate"}, kExitUsage, "no command \"frobnicate\""},
        {"help of an unknown command", {"help", "frob"}, kExitUsage, "no command \"frob\""},
        {"missing file", {"show"}, kExitUsage, "missing argument"},
        {"too many files", {"check", a, a}, kExitUsage, "too many arguments"},
        {"unknown option", {"show", "--verbose", a}, kExitUsage, "unknown option --verbose"},
        {"import without -o", {"import", a}, kExitUsage, "-o FILE is missing"},
        {"-o without a name", {"import", a, "-o"}, kExitUsage, "-o needs a file name"},
        {"port switch where none is taken", {"show", "/P1", a}, kExitUsage, "too many arguments"},
        {"unreadable file", {"show", dir.path("none.eeprom")}, kExitBadFile, "cannot open"},
        {"short file",
         {"check", dir.path("short")},
         kExitBadFile,
         "3 bytes; an image file holds exactly 256"},
        {"folder", {"diff", a, dir.path(".")}, kExitBadFile, "is a folder"},
        {"an option of another command", {"show", "--slot", "1:A1", a}, kExitUsage, "unknown option --slot"},
        {"-- ends the options", {"check", "--", "-q"}, kExitBadFile, "cannot open -q"},
        {"a switch with a value", {"check", "-q=1", a}, kExitUsage, "unknown option -q=1"},
        {"a value for a switch", {"read", "--force=yes", "-o", a}, kExitUsage, "--force takes no value"},
        {"doctor takes no port switch", {"doctor", "/P2"}, kExitUsage, "doctor takes no port switch"},
    };
    // Soon enough although the table already names the file, because no command runs before the
    // loop. The three bytes are the "3 bytes" of the expected message.
    dir.writeText("short", "abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
    }
}

TEST(ImageToolUsage, HelpListsEveryCommandAndTheExitCodes) {
    const ToolRun run = runTool({"help"});
    EXPECT_EQ(run.code, kExitOk);
    for (const char* part : {"show FILE", "export FILE", "import TEXT -o FILE", "check FILE", "diff A B",
                             "5  the port is not there or may not be opened"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    for (const char* command : {"show", "export", "import", "check", "diff", "new"}) {
        SCOPED_TRACE(command);
        const ToolRun help = runTool({command, "--help"});
        EXPECT_EQ(help.code, kExitOk);
        EXPECT_EQ(help.out.rfind(std::string("Usage: rv417k-image ") + command, 0), 0u) << help.out;
        EXPECT_EQ(runTool({"help", command}).out, help.out);
    }
}

TEST(ImageToolUsage, VersionHelpOfHelpAndEveryOptionOfASynopsisExplained) {
    ToolRun run = runTool({"--version"});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.out.rfind("rv417k-image ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find('.'), std::string::npos) << "a version number: " << run.out;
    run = runTool({"help", "--help"});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.out.rfind("Usage: rv417k-image help [COMMAND]\n", 0), 0u) << run.out;

    // Picks the options out of a synopsis: one or two hyphens and a lower-case name, at the start
    // or after a space or "[". The hyphen inside rv417k-image therefore does not count, nor do
    // port switches such as /S3. Group 2 is the bare name.
    const std::regex option(R"((^|[ \[])(--?[a-z][a-z-]*))");
    for (const char* command : {"show", "export", "import", "new", "check", "diff", "read", "write", "verify",
                                "series", "doctor"}) {
        SCOPED_TRACE(command);
        const std::string help = runTool({command, "--help"}).out;
        const std::string usage = help.substr(0, help.find('\n'));
        const std::string body = help.substr(usage.size());
        for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator();
             ++it) {
            const std::string name = (*it)[2];
            // An option is explained where its name opens an indented line and a space, comma or
            // newline follows, so a longer option with the same beginning does not count. The name
            // needs no escaping: it holds nothing but letters and hyphens.
            const std::regex explained("(^|\n|, )  *" + name + "[ ,\n]");
            EXPECT_TRUE(std::regex_search(body, explained)) << name << " is not explained in\n" << help;
        }
        // First and last occurrence agree only if there is at most one; a help text without the
        // heading passes too.
        EXPECT_EQ(body.find("\nOptions:\n"), body.rfind("\nOptions:\n")) << "one list of options";
        for (const char* general : {"-q", "-v"})
            EXPECT_NE(body.find(std::string("\n  ") + general + " "), std::string::npos) << general;
    }
}

TEST(ImageToolFiles, ExportEditImportGivesTheEditedImage) {
    ToolFolder dir;
    dir.writeImage("a.eeprom", defaultImage());
    ASSERT_EQ(runTool({"export", dir.path("a.eeprom"), "-o", dir.path("a.txt")}).code, kExitOk);
    std::string text = dir.readText("a.txt");
    ASSERT_EQ(runTool({"export", dir.path("a.eeprom")}).out, text);
    text = replaceLine(text, "map1.a2.address", "map1.a2.address = 0012345");
    text = replaceLine(text, "map1.a2.enable", "map1.a2.enable = ENB");
    // The exported line holds the checksum of the old bytes, which the two edits have made stale;
    // auto has import work it out anew.
    text = replaceLine(text, "checksum", "checksum = auto");
    dir.writeText("b.txt", text);
    const ToolRun import = runTool({"import", dir.path("b.txt"), "-o", dir.path("b.eeprom")});
    ASSERT_EQ(import.code, kExitOk) << import.err;
    EXPECT_EQ(import.err, "");

    CodeplugImage expected = defaultImage();
    // Map and slot count from 0, so map1.a2 is map 0, slot 1. The flag starts as DSB, so one
    // toggle makes it ENB, and the checksum comes last because it has to reflect both edits.
    writeCapCodeAddress(expected, 0, 1, 12345);
    toggleCapCodeFlag(expected, 0, 1);
    expected[kOffChecksum] = ImageChecksum(expected);
    EXPECT_EQ(dir.readImage("b.eeprom"), expected);
    EXPECT_EQ(runTool({"check", dir.path("b.eeprom")}).code, kExitOk);

    const ToolRun diff = runTool({"diff", dir.path("a.eeprom"), dir.path("b.eeprom")});
    EXPECT_EQ(diff.code, kExitDiffers);
    EXPECT_NE(diff.out.find("\nmap1.a2.enable   DSB"), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find("\nmap1.a2.address  0000000"), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find("\nchecksum  "), std::string::npos) << diff.out;
    EXPECT_EQ(runTool({"diff", dir.path("a.eeprom"), dir.path("a.eeprom")}).code, kExitOk);
}

TEST(ImageToolFiles, ImportWithBadLinesNamesThemAndWritesNothing) {
    ToolFolder dir;
    dir.writeImage("a.eeprom", defaultImage());
    std::string text = runTool({"export", dir.path("a.eeprom")}).out;
    // Two bad lines in one text: import has to go on after the first and report both, hence "2
    // errors" below.
    text = replaceLine(text, "display_mode", "display_mode = 0");
    text = replaceLine(text, "rf.map1.frequency", "rf.map1.frequency = 600 MHz");
    dir.writeText("bad.txt", text);
    // The order matters, as both passes share the folder: the second puts out.eeprom there, and
    // the first needs it absent. That file is the third name counted at the end, beside a.eeprom
    // and bad.txt.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "no file yet");
        if (existing) dir.writeImage("out.eeprom", defaultImage());
        const ToolRun run = runTool({"import", dir.path("bad.txt"), "-o", dir.path("out.eeprom")});
        EXPECT_EQ(run.code, kExitBadFile);
        const std::string file = dir.path("bad.txt");
        EXPECT_NE(run.err.find(file + ":"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(": display_mode: expected a display mode from 1 to 16"), std::string::npos);
        EXPECT_NE(run.err.find(": rf.map1.frequency: the frequency must lie"), std::string::npos);
        EXPECT_NE(run.err.find("2 errors; " + dir.path("out.eeprom") + " not written"), std::string::npos);
        EXPECT_EQ(dir.exists("out.eeprom"), existing);
        if (existing) {
            EXPECT_EQ(dir.readImage("out.eeprom"), defaultImage());
        }
        // Nothing but the files of the test: no temporary file is left behind.
        EXPECT_EQ(dir.names().size(), existing ? 3u : 2u);
    }
}

TEST(ImageToolFiles, CheckFailsOnABrokenImage) {
    ToolFolder dir;
    CodeplugImage img = defaultImage();
    img[0x8B] = 0xFE;
    dir.writeImage("bad.eeprom", img);
    const ToolRun run = runTool({"check", dir.path("bad.eeprom")});
    EXPECT_EQ(run.code, kExitBadFile);
    // What a check finds is its output even when it fails, so the text is looked for in out and
    // not in err.
    EXPECT_NE(run.out.find("Validity test  FAILED"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("byte 0x8B is 0xFE"), std::string::npos);
}

TEST(ImageToolFiles, NewWritesTheDefaultImage) {
    ToolFolder dir;
    ASSERT_EQ(runTool({"new", "-o", dir.path("n.eeprom")}).code, kExitOk);
    EXPECT_EQ(dir.readImage("n.eeprom"), defaultImage());
}

// The real binary: exit status, output streams and files, as a shell sees them.
TEST(ImageToolBinary, FileCommandsEndToEnd) {
    ToolFolder dir;
    // Each command works on what an earlier one wrote: a.eeprom, then a.txt, then b.eeprom. ASSERT
    // stops the test where a file that later steps read was not made.
    ASSERT_EQ(runToolBinary({"new", "-o", dir.path("a.eeprom")}).code, kExitOk);
    const ToolRun show = runToolBinary({"show", dir.path("a.eeprom")});
    EXPECT_EQ(show.code, kExitOk);
    EXPECT_NE(show.out.find("Map1 Cap Code Parameter setup [C-F1]"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Checksum       0x56, correct"), std::string::npos);
    ASSERT_EQ(runToolBinary({"export", dir.path("a.eeprom"), "-o", dir.path("a.txt")}).code, kExitOk);
    ASSERT_EQ(runToolBinary({"import", dir.path("a.txt"), "-o", dir.path("b.eeprom")}).code, kExitOk);
    EXPECT_EQ(dir.readImage("b.eeprom"), defaultImage());
    EXPECT_EQ(runToolBinary({"diff", dir.path("a.eeprom"), dir.path("b.eeprom")}).code, kExitOk);
    EXPECT_EQ(runToolBinary({"check", dir.path("missing")}).code, kExitBadFile);
    EXPECT_EQ(runToolBinary({"nonsense"}).code, kExitUsage);
    EXPECT_EQ(runToolBinary({"help"}).code, kExitOk);
}

}  // namespace
