// The command the tool prints to put a pager back, taken as a shell takes it and run: the pager
// gets its own serial number back, on the port and at the speed of the failed command.

#include "image_tool/restore_hint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "charset/control_escape.h"
#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "support/scratch_folder.h"

namespace {

TEST(RestoreHint, AFileNameIsOneOperandThatIsNeitherAnOptionNorASwitch) {
    struct Case {
        const char* label;
        std::string file, word;
    };
    const Case cases[] = {
        {"plain", "/tmp/a.eeprom", "/tmp/a.eeprom"},
        {"a blank", "my dealer.eeprom", "'my dealer.eeprom'"},
        {"starts with a dash", "-dealer.eeprom", "./-dealer.eeprom"},
        {"looks like an option", "--force", "./--force"},
        {"a dash and a blank", "-a b", "'./-a b'"},
        {"standard input", "-", "-"},
        {"a file named like a port switch", "/P1", "//P1"},
        {"a file named like two switches", "/p2/s1", "//p2/s1"},
        {"an absolute path", "/Pictures", "/Pictures"},
        {"an escape byte", "-\x1b.eeprom", "$'./-\\x1b.eeprom'"},
        {"empty", "", "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(operandWord(c.file), c.word);
    }
    EXPECT_EQ(writeCommandLine(LinkSwitches{.portIndex = 2, .speedIndex = 0}, "-a b", 42),
              "rv417k-image write --force --serial 0000042 /P3 /S1 './-a b'");
}

/// A returned pager: its image fails the validity test, its serial number is still in it.
CodeplugImage brokenPager(std::uint32_t serial) {
    CodeplugImage image = factoryPager(serial);
    image[0x8B] = 0x00;
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

/// The last command line the tool printed for the user to run, as its words.
std::string lastPrintedCommand(const std::string& err) {
    const std::string mark = "\n  rv417k-image ";
    const std::size_t at = err.rfind(mark);
    if (at == std::string::npos) return {};
    const std::size_t start = at + 3, end = err.find('\n', start);
    return err.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

/// The words bash makes of a command line (its program's name left out).
std::vector<std::string> shellWords(const ToolFolder& dir, const std::string& line) {
    const std::string program = "rv417k-image ";
    if (!line.starts_with(program)) return {};
    dir.writeText("words.sh", "printf '%s\\0' " + line.substr(program.size()) + "\n");
    FILE* p = ::popen(("bash " + shellQuoted(dir.path("words.sh"))).c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[512];
    for (std::size_t n = 0; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    std::vector<std::string> words;
    for (std::size_t from = 0, nul = 0; (nul = out.find('\0', from)) != std::string::npos; from = nul + 1)
        words.push_back(out.substr(from, nul - from));
    return words;
}

TEST(RestoreHint, FollowingThePrintedCommandGivesAReturnedPagerItsOwnSerialNumber) {
    struct Case {
        const char* label;
        CodeplugImage pager;
        std::vector<std::string> write;
        int lpt;
        std::string fault;
        std::string switches;  ///< as the printed command must carry them
        bool backToBefore;     ///< the pager's image of before, else the file's with its serial number
    };
    const Case cases[] = {
        {"a broken image, refused",
         brokenPager(1'000'005),
         {"write", "/S3", "--", "-dealer.eeprom"},
         1,
         "",
         "/P1 /S3",
         false},
        {"a broken image, forced, the write broke off",
         brokenPager(1'000'005),
         {"write", "--force", "/S1", "--", "-dealer.eeprom"},
         1,
         "stopack=300",
         "/P1 /S1",
         false},
        {"a forced write whose pager passed, broke off",
         factoryPager(1'000'005),
         {"write", "--force", "--serial", "77", "/P2", "/S3", "--", "-dealer.eeprom"},
         2,
         "noretain",
         "/P2 /S3",
         true},
        {"a write that broke off",
         factoryPager(1'000'005),
         {"write", "/P2", "/S2", "--", "-dealer.eeprom"},
         2,
         "stopack=300",
         "/P2 /S2",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder here;  // the current directory: "-dealer.eeprom" is a name in it
        LinkTool t;
        t.simulate(c.lpt, c.fault);
        t.putPager(c.pager);
        CodeplugImage dealer = dealerImage();
        writeSerialNumber(dealer, 123'456);  // the file's serial number, never the pager's
        dealer[kOffChecksum] = ImageChecksum(dealer);
        ScratchFolder::writeFile("-dealer.eeprom", std::string(dealer.bytes.begin(), dealer.bytes.end()));

        ToolRun r = t.run(c.write);
        ASSERT_NE(r.code, kExitOk);
        const std::string line = lastPrintedCommand(r.err);
        EXPECT_TRUE(
            line.starts_with("rv417k-image write --force --serial 1000005 " + c.switches + " ./-dealer"))
            << r.err;
        const std::vector<std::string> words = shellWords(t.dir, line);
        ASSERT_GE(words.size(), 2u) << line;

        t.simulate(c.lpt);  // the fault was of that one run
        r = t.run(words);
        ASSERT_EQ(r.code, kExitOk) << line << "\n" << r.err;
        const CodeplugImage pager = t.pager();
        EXPECT_EQ(readSerialNumber(pager), 1'000'005u);
        EXPECT_TRUE(passesValidityAndChecksum(pager));
        if (c.backToBefore) {
            EXPECT_EQ(pager, c.pager);
        } else {
            EXPECT_EQ(readCapCode(pager, 0, 0).address, readCapCode(dealer, 0, 0).address);
        }
    }
}

}  // namespace
