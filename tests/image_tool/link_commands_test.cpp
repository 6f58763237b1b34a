// read, write and doctor against the simulated pager, in virtual time through the
// library, and a few runs of the real binary in real time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/log_lines.h"
#include "image_tool/tool_commands.h"
#include "support/json_value.h"

namespace {

// No image is put into the pager here, so the expected result also fixes the starting state: a
// fresh `LinkTool` simulates a pager that holds the factory image.
TEST(PagerRead, WritesThePagersImageAndShowsTheStages) {
    LinkTool t;
    const ToolRun r = t.run({"read", "/S3", "-o", t.dir.path("a.eeprom")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(t.dir.readImage("a.eeprom"), factoryImage());
    for (const char* stage :
         {"[Wait!     Read-Start]", "[Wait!     Read-Connect]", "[Wait!     Read-DataBit]",
          "[       Read code OK !!!]", "serial number 0123456"})
        EXPECT_NE(r.err.find(stage), std::string::npos) << stage << " in\n" << r.err;
    // One read enters the virtual clock once. The write tests lean on the same counter: three
    // entries for a full write, one for a skipped one, none for a refused file.
    EXPECT_EQ(t.clock.runsEntered, 1);
}

// The library runs inside this process, yet the lock still stands in its way: `flock` ties a lock
// to the open file description, so a second `open` of the same file conflicts even within one
// process.
TEST(PagerRead, APagerInUseByAnotherProgramIsAPortThatMayNotBeUsed) {
    LinkTool t;
    // The image has to be on disk before the `open` below, which has no `O_CREAT` and would fail
    // on a missing file.
    t.putPager(factoryImage());
    const int other = ::open(t.dir.path("pager.eeprom").c_str(), O_RDONLY);
    // This also covers a failed `open`: `flock` on descriptor -1 returns -1, and the test stops
    // here instead of running the tool without a lock.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const ToolRun r = t.run({"read", "/S3", "-o", t.dir.path("a.eeprom")});
    ::close(other);
    EXPECT_EQ(r.code, kExitNoPort);
    EXPECT_NE(r.err.find("pager.eeprom: in use by another program"), std::string::npos) << r.err;
    EXPECT_FALSE(t.dir.exists("a.eeprom"));
}

TEST(PagerRead, FailuresGiveTheirExitCodesAndWriteNothing) {
    CodeplugImage broken = factoryImage();
    // The checksum has to be computed after this byte is changed. The image then sums correctly
    // and can be rejected for its content alone.
    broken[0x8B] = 0xFE;
    broken[kOffChecksum] = ImageChecksum(broken);  // the checksum alone does not save it
    CodeplugImage badSum = factoryImage();
    // Flipping one bit makes the stored checksum differ from its old value whatever that was,
    // while every other byte stays as the factory set it. Together the two images reach both
    // halves of the shared error message.
    badSum[kOffChecksum] ^= 0x01;
    struct Case {
        const char* label;
        std::string fault;
        // Null means that the pager keeps the image it starts with, not that there is no pager.
        // The pointers refer to the two local images above, which outlive the table.
        const CodeplugImage* pagerImage;
        std::vector<std::string> extra;
        int code;
        std::string errPart;
    };
    const Case cases[] = {
        {"no answer", "noanswer", nullptr, {}, kExitNoAnswer, "did not answer (its line never rose)"},
        {"no wake", "nowake", nullptr, {}, kExitNoAnswer, "stopped answering at stage Connect"},
        {"fails the validity test",
         "",
         &broken,
         {},
         kExitNoAnswer,
         "failed the validity test or the checksum"},
        {"wrong checksum", "", &badSum, {}, kExitNoAnswer, "failed the validity test or the checksum"},
        {"nothing on LPT2", "", nullptr, {"/P2"}, kExitNoPort, "LPT2: no parallel port stands behind it"},
        {"bad switch", "", nullptr, {"/P4"}, kExitUsage, "bad port or speed switch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The fault is given at construction, so each case needs a tool of its own. That also
        // gives it a fresh folder, where an `a.eeprom` can come from this run alone.
        LinkTool t(c.fault);
        if (c.pagerImage) t.putPager(*c.pagerImage);
        std::vector<std::string> args{"read", "-o", t.dir.path("a.eeprom")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun r = t.run(args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        EXPECT_FALSE(t.dir.exists("a.eeprom"));
    }
}

// Three ways for a port to fail, in the order the tool meets them: the device does not open, it
// opens but cannot be claimed, and the variable's value is malformed. One `LinkTool` serves all
// three, since each run takes `vars` as they then stand.
TEST(PagerRead, PortsThatCannotBeUsedGiveExitFive) {
    LinkTool t;
    t.vars["RV417K_LPT1"] = t.dir.path("no-such-parport");
    ToolRun r = t.run({"read", "-o", t.dir.path("a.eeprom")});
    EXPECT_EQ(r.code, kExitNoPort);
    EXPECT_NE(r.err.find("LPT1: cannot open " + t.dir.path("no-such-parport")), std::string::npos) << r.err;

    t.vars["RV417K_LPT1"] = "/dev/null";  // opens, but is no parallel port to claim
    r = t.run({"read", "-o", t.dir.path("a.eeprom")});
    EXPECT_EQ(r.code, kExitNoPort);
    EXPECT_NE(r.err.find("LPT1: cannot claim /dev/null"), std::string::npos) << r.err;

    t.vars["RV417K_LPT1"] = "sim:";
    r = t.run({"read", "-o", t.dir.path("a.eeprom")});
    EXPECT_EQ(r.code, kExitNoPort);
    // The doubled colon is intended: the message quotes the setting `RV417K_LPT1=sim:` as given,
    // then adds its own colon before the explanation.
    EXPECT_NE(r.err.find("RV417K_LPT1=sim:: expected"), std::string::npos) << r.err;
    // All three runs name the same output path, so one check at the end covers them.
    EXPECT_FALSE(t.dir.exists("a.eeprom"));
}

TEST(PagerWrite, KeepsThePagersBytesReadsBackAndSavesThePagerFirst) {
    LinkTool t;
    const CodeplugImage before = factoryImage();
    t.putPager(before);
    CodeplugImage image = dealerImage();
    // A wrong checksum makes a read fail, but it does not stop a write from a file.
    image[kOffChecksum] ^= 0x55;  // stale: the write sets it
    t.dir.writeImage("dealer.eeprom", image);

    const ToolRun r = t.run({"write", t.dir.path("dealer.eeprom"), "/S1"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("[Wait!     Write-Cont-B]"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the read-back matches"), std::string::npos);

    // The expected pager is built in the order the bytes depend on each other: the file's image,
    // then the bytes the pager keeps as its own, then the checksum over the result. Taking the sum
    // earlier would leave it out of date.
    CodeplugImage expected = image;
    takeOverPagerBytes(expected, before);
    expected[kOffChecksum] = ImageChecksum(expected);
    EXPECT_EQ(t.pager(), expected);
    // The number is written without the leading zero that the tool prints, because in C++
    // `0123456u` would be an octal literal, 42798.
    EXPECT_EQ(readSerialNumber(t.pager()), 123456u);
    EXPECT_EQ(t.dir.readImage("dealer.eeprom.before-0123456.eeprom"), before);
    EXPECT_EQ(t.dir.readImage("dealer.eeprom"), image) << "the file itself is left as it is";

    // A second write keeps the first backup and saves the pager as it now is beside it.
    const CodeplugImage second = t.pager();
    t.dir.writeImage("dealer.eeprom", dealerImage(7));
    ASSERT_EQ(t.run({"write", t.dir.path("dealer.eeprom")}).code, kExitOk);
    EXPECT_EQ(t.dir.readImage("dealer.eeprom.before-0123456.eeprom"), before);
    // The backup's name is built from the file's name and the pager's serial number. The first
    // write kept the serial number, so the second wants the same name and gets `-2` before the
    // extension.
    EXPECT_EQ(t.dir.readImage("dealer.eeprom.before-0123456-2.eeprom"), second);
    EXPECT_EQ(readCapCode(t.pager(), 0, 0).address, 7u);
}

// A pager whose read before write holds what the write would send is named; --skip-same leaves
// it as it is: one run (the read), no backup, exit 0, and the log and --json say "same". A pager
// that differs in one byte a read takes is written as ever.
TEST(PagerWrite, APagerThatHoldsTheFileAlreadyIsNamedAndSkipSameLeavesIt) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(4242));
    const std::string file = t.dir.path("dealer.eeprom"), log = t.dir.path("log.csv");
    // `sentTo` takes the file's image and the pager's, and gives what that pager holds after the
    // write. The factory pager and the one with the changed tail both end up as exactly this
    // image.
    const CodeplugImage holding = sentTo(dealerImage(4242), factoryImage());
    CodeplugImage otherTail = holding;
    otherTail[kLastComparedByte + 1] ^= 1;  // a dealer number byte: outside the read-back compare
    // The read before write must accept this image for the comparison to be reached at all, so the
    // checksum is made to fit the flipped byte. With the old sum the run would end as a failed
    // read.
    otherTail[kOffChecksum] = ImageChecksum(otherTail);
    const std::string held = "the pager holds " + file + " already";
    const struct {
        const char* label;
        CodeplugImage pager;
        bool skipSame;
        bool written;
        std::string said, result;  // on the error stream; the log's and --json's result
    } cases[] = {
        {"holds it, written all the same", holding, false, true,
         held + "; it is written all the same (--skip-same leaves such a pager as it is)", "written"},
        {"holds it, --skip-same", holding, true, false,
         "The pager, serial number 0123456, holds " + file + " already; nothing was written (--skip-same)",
         "same"},
        {"another dealer number, --skip-same", otherTail, true, true, "the read-back matches", "written"},
        {"a factory pager, --skip-same", factoryImage(), true, true, "the read-back matches", "written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool json : {false, true}) {
            // One `LinkTool` goes through all eight runs, so each starts by undoing the last: the
            // pager gets its image again, and the log and the backup are removed. A leftover
            // backup would make the `--skip-same` case look as if it had saved one.
            t.putPager(c.pager);
            ::unlink(log.c_str());
            ::unlink((file + ".before-0123456.eeprom").c_str());
            std::vector<std::string> args{"write", file, "-l", log, "/S3"};
            if (c.skipSame) args.emplace_back("--skip-same");
            if (json) args.emplace_back("--json");
            // The counter keeps rising over the tool's life, so each run is measured as a
            // difference.
            const int runs = t.clock.runsEntered;
            const ToolRun r = t.run(args);
            EXPECT_EQ(r.code, kExitOk) << r.err;
            EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
            // The read before write is what discovers that the pager holds the file already, so
            // even a skipped pager costs one run. Without `--skip-same` that discovery saves
            // nothing, and all three runs take place.
            EXPECT_EQ(t.clock.runsEntered - runs, c.written ? 3 : 1) << "read before write, write, read-back";
            EXPECT_EQ(t.dir.exists("dealer.eeprom.before-0123456.eeprom"), c.written);
            EXPECT_EQ(t.pager(), c.written ? holding : c.pager);
            const std::vector<std::string> rows = logFields(t.dir.readText("log.csv"));
            ASSERT_EQ(rows.size(), 1u);
            // The commas on both sides make this match a whole field, so "same" or "written"
            // inside a longer field does not count.
            EXPECT_NE(rows[0].find("," + c.result + ","), std::string::npos) << rows[0];
            if (!json) continue;
            JsonValue v;
            std::string why;
            ASSERT_TRUE(parseJson(r.out, &v, &why)) << why << r.out;
            EXPECT_EQ(v["result"].string, c.result);
            // `same` tells what the pager held and `result` what was done about it, so they can
            // disagree: the first case has `same` true with the result "written".
            EXPECT_EQ(v["same"].boolean, c.pager == holding);
        }
    }
}

// The faults strike at successive points of a write. If the first read fails there is nothing to
// back up; once it has succeeded, the backup must exist however the write ends, since it is the
// user's way back.
TEST(PagerWrite, FaultsGiveTheirExitCodesAndTheBackupHoldsThePagerAsItWas) {
    struct Case {
        const char* label;
        std::string fault;
        int code;
        bool backup;        ///< the read before write got the pager's image
        bool pagerChanged;  ///< the pager kept the new image
        // Empty for the case that succeeds: `find` with an empty string returns 0, so the check
        // below passes on any output.
        std::string errPart;
    };
    const Case cases[] = {
        {"no answer", "noanswer", kExitNoAnswer, false, false,
         "read before write failed: the pager did not answer"},
        {"stops acknowledging", "stopack=100", kExitNoAnswer, true, false, "write failed: the pager stopped"},
        {"keeps nothing", "noretain", kExitDiffers, true, false,
         "the read-back differs from what was written"},
        {"keeps its tail", "keeptail", kExitOk, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LinkTool t(c.fault);
        const CodeplugImage before = factoryImage();
        t.putPager(before);
        t.dir.writeImage("dealer.eeprom", dealerImage());
        const ToolRun r = t.run({"write", t.dir.path("dealer.eeprom"), "/S3"});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        EXPECT_EQ(t.dir.exists("dealer.eeprom.before-0123456.eeprom"), c.backup);
        if (c.backup) {
            EXPECT_EQ(t.dir.readImage("dealer.eeprom.before-0123456.eeprom"), before);
        }
        // This asks only whether the pager changed, not whether it equals the file: with
        // `keeptail` the run succeeds although the pager does not take everything over.
        EXPECT_EQ(t.pager() != before, c.pagerChanged);
    }
}

TEST(PagerWrite, RefusesAFileThatFailsTheValidityTestBeforeTouchingThePager) {
    LinkTool t;
    t.putPager(factoryImage());
    CodeplugImage image = dealerImage();
    // The mask clears the two lowest bits and keeps the other six. The checksum is left stale on
    // purpose of no account here, since a write sets it anyway; the refusal has to come from the
    // validity test.
    image[0x8D] &= 0xFC;
    t.dir.writeImage("bad.eeprom", image);
    const ToolRun r = t.run({"write", t.dir.path("bad.eeprom")});
    EXPECT_EQ(r.code, kExitBadFile);
    EXPECT_NE(r.err.find("fails the validity test"), std::string::npos) << r.err;
    // Zero runs means the file is judged before even the read before write, so a bad file never
    // occupies the port.
    EXPECT_EQ(t.clock.runsEntered, 0);
    EXPECT_EQ(t.pager(), factoryImage());
    // The complete listing rules out a backup or any other stray file, not just one expected name.
    EXPECT_EQ(t.dir.names(), (std::vector<std::string>{"bad.eeprom", "pager.eeprom"}));
    EXPECT_EQ(t.run({"write", t.dir.path("missing.eeprom")}).code, kExitBadFile);
}

TEST(PagerDoctor, SaysSoOnAMachineWithoutParallelPorts) {
    LinkTool t;
    // This drops the simulated pager that `LinkTool` sets up on LPT1, leaving no port configured
    // by a variable.
    t.vars.clear();
    const ToolRun r = t.run({"doctor"});
    EXPECT_EQ(r.code, kExitNoPort);
    EXPECT_NE(r.out.find("LPT1: no port (no /dev/parport0, and RV417K_LPT1 is not set)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("This machine has no parallel port that rv417k can use."), std::string::npos);
}

// A port without its device while neither parallel port driver is loaded: load them first. A
// driver that is loaded, or a port its variable sets up, leaves nothing to load.
TEST(PagerDoctor, NamesTheDriversToLoadWhenNeitherIsLoaded) {
    const std::string drivers =
        "    drivers: neither parport_pc nor ppdev is loaded (/sys/module)\n"
        "    fix: sudo modprobe parport_pc ppdev, then `rv417k-image doctor` again; a machine\n";
    const struct {
        const char* label;
        const char* loaded;  // the module /sys/module shows; nullptr: none
        // LPT1 is switched off by its variable, so LPT2 and LPT3 are the ports that lack a device:
        // the advice appears twice or not at all.
        int portsNamingThem;
    } cases[] = {
        {"neither loaded", nullptr, 2},
        {"parport_pc loaded", "/sys/module/parport_pc", 0},
        {"ppdev loaded", "/sys/module/ppdev", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LinkTool t;
        t.vars = {{"RV417K_LPT1", "none"}};  // switched off: no driver would give it a port
        const std::string loaded = c.loaded ? c.loaded : "";
        t.probe.exists = [loaded](const std::string& path) { return path == loaded; };
        const ToolRun r = t.run({"doctor"});
        EXPECT_EQ(r.code, kExitNoPort);
        int found = 0;
        for (std::size_t at = r.out.find(drivers); at != std::string::npos; at = r.out.find(drivers, at + 1))
            ++found;
        EXPECT_EQ(found, c.portsNamingThem) << r.out;
        const ToolRun json = t.run({"doctor", "--json"});
        // The JSON check looks for the bare command, since the line breaks of the text block would
        // be escaped in a JSON string and the block would not match.
        EXPECT_EQ(json.out.find("sudo modprobe parport_pc ppdev") != std::string::npos, c.portsNamingThem > 0)
            << json.out;
    }
}

// Ports are added one by one to the same tool, which shows how the exit code is chosen: a good
// LPT1 gives success, a silent LPT2 beside it turns that into `kExitNoAnswer`, and an unusable
// LPT3 outranks both with `kExitNoPort`.
TEST(PagerDoctor, TestReadsASimulatedPagerAndNamesDevicesThatCannotBeUsed) {
    LinkTool t;
    t.putPager(factoryImage());
    ToolRun r = t.run({"doctor"});
    EXPECT_EQ(r.code, kExitOk) << r.out;
    EXPECT_NE(r.out.find("LPT1: simulated pager (" + t.dir.path("pager.eeprom") + "), address 0x0378"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("test read: the pager answered, serial number 0123456"), std::string::npos);

    t.simulate(2, "noanswer");
    r = t.run({"doctor"});
    EXPECT_EQ(r.code, kExitNoAnswer);
    EXPECT_NE(r.out.find("test read: read failed: the pager did not answer"), std::string::npos) << r.out;

    t.vars["RV417K_LPT3"] = t.dir.path("parport7");
    r = t.run({"doctor"});
    EXPECT_EQ(r.code, kExitNoPort);
    EXPECT_NE(r.out.find("device: " + t.dir.path("parport7") + " does not exist"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("fix: load the parallel port drivers"), std::string::npos);

    t.vars["RV417K_LPT3"] = "/dev/null";
    r = t.run({"doctor"});
    EXPECT_EQ(r.code, kExitNoPort);
    // The line break directly after `/dev/null` is the point of the check: an address would stand
    // between the two, as it does for LPT1 above.
    EXPECT_NE(r.out.find("LPT3: /dev/null\n    device: /dev/null, mode 0666"), std::string::npos)
        << "no address for a device that is no parallel port:\n"
        << r.out;
    EXPECT_NE(r.out.find("    access: cannot claim /dev/null"), std::string::npos);
}

// Every port that cannot be used, every pager that does not answer and every malformed
// variable comes with a line that says how to mend it.
TEST(PagerDoctor, EveryFailureComesWithAFix) {
    struct Case {
        const char* label;
        std::string lpt1;
        int code;
        // A part of the advice to look for. The bare "fix: " of the `/dev/null` case accepts any
        // wording, as long as there is some.
        std::string fix;
    };
    LinkTool t;
    // The table holds just the path of `broken.eeprom`; the file itself is written below, before
    // the first run opens it.
    const Case cases[] = {
        {"a simulated pager told to fail", "sim,fault=nowake", kExitNoAnswer,
         "fix: the simulated pager was told to fail (RV417K_LPT1=sim,fault=nowake); drop its ,fault="},
        {"a simulated pager whose image fails the tests", "sim:" + t.dir.path("broken.eeprom"), kExitNoAnswer,
         "fix: the simulated pager's file holds an image that fails the tests"},
        {"a device that is not there", t.dir.path("parport7"), kExitNoPort,
         "fix: load the parallel port drivers"},
        {"a folder", t.dir.path(""), kExitNoPort,
         "fix: name a ppdev device (/dev/parport0, ...) in RV417K_LPTn"},
        {"a device that is no parallel port", "/dev/null", kExitNoPort, "fix: "},
        {"a malformed variable", "lpt", kExitNoPort,
         "\n    fix: give RV417K_LPT1 one of those values, or unset it"},
    };
    CodeplugImage broken = factoryImage();
    broken[0x8B] = 0;
    t.dir.writeImage("broken.eeprom", broken);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Switching the other two ports off leaves the exit code to LPT1. A port set to `none`
        // does not count as a failure beside a usable one, otherwise the simulated pagers could
        // not give `kExitNoAnswer`.
        t.vars = {{"RV417K_LPT1", c.lpt1}, {"RV417K_LPT2", "none"}, {"RV417K_LPT3", "none"}};
        const ToolRun r = t.run({"doctor"});
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.fix), std::string::npos) << r.out;
        if (c.lpt1 != "lpt") {
            EXPECT_NE(r.out.find("LPT2: no port: RV417K_LPT2=none switches it off\n"), std::string::npos)
                << r.out;
        }
    }
}

TEST(PagerDoctor, JsonNamesEveryPortWithItsFindingsAndFixes) {
    LinkTool t;
    t.putPager(factoryImage());
    t.vars["RV417K_LPT2"] = "none";
    t.vars["RV417K_LPT3"] = "/dev/null";
    const ToolRun r = t.run({"doctor", "--json"});
    EXPECT_EQ(r.code, kExitNoPort);
    JsonValue v;
    std::string err;
    ASSERT_TRUE(parseJson(r.out, &v, &err)) << err << r.out;
    const JsonValue& ports = v["ports"];
    // An assertion rather than an expectation, because the checks below index the three entries.
    ASSERT_EQ(ports.items.size(), 3u);
    EXPECT_EQ(ports[0]["port"].string, "LPT1");
    EXPECT_EQ(ports[0]["address"].string, "0x0378");
    EXPECT_TRUE(ports[0]["usable"].boolean);
    EXPECT_TRUE(ports[0]["test_read"]["answered"].boolean);
    EXPECT_EQ(ports[0]["test_read"]["serial_number"].string, "0123456");
    EXPECT_FALSE(ports[1]["present"].boolean);
    EXPECT_EQ(ports[1]["name"].string, "no port: RV417K_LPT2=none switches it off");
    // A value that does not apply is null, not an empty string or false. Likewise `test_read` is
    // null where no read was tried, which differs from a read with `answered` false.
    EXPECT_EQ(ports[2]["address"].kind, JsonValue::Kind::null);
    EXPECT_FALSE(ports[2]["usable"].boolean);
    EXPECT_EQ(ports[2]["findings"][0]["topic"].string, "device");
    EXPECT_FALSE(ports[2]["fixes"].items.empty()) << r.out;
    EXPECT_EQ(ports[2]["test_read"].kind, JsonValue::Kind::null);
    EXPECT_EQ(v["exit_code"].number, kExitNoPort);
}

// The real binary at the highest speed, in real time. On a busy machine a write can fall
// out of step with the pager when the process is parked between two bits for longer than
// the pager waits before it samples the line; such a run must fail cleanly (exit 3, the
// pager as it was), and another attempt is made.
ToolRun binaryUntilNotThree(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    ToolRun r;
    for (int attempt = 0; attempt < 5; ++attempt) {
        r = runToolBinary(args, env);
        if (r.code != kExitNoAnswer) break;
    }
    return r;
}

TEST(RealTimePagerBinary, ReadWriteAndReadBackInRealTimeAtTheHighestSpeed) {
    ToolFolder dir;
    // The pager's state lives in this file, which is how separate processes see the same pager:
    // the write changes it and the last read finds the change.
    const std::vector<std::string> env{"RV417K_LPT1=sim:" + dir.path("pager.eeprom")};
    ToolRun r = binaryUntilNotThree({"read", "/S3", "-o", dir.path("a.eeprom")}, env);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(dir.readImage("a.eeprom"), factoryImage());

    dir.writeImage("dealer.eeprom", dealerImage(1'111'111));
    r = binaryUntilNotThree({"write", dir.path("dealer.eeprom"), "/S3"}, env);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // This holds even after a retried write: a failed attempt leaves the pager as it was, and a
    // later backup goes beside the first instead of over it.
    EXPECT_EQ(dir.readImage("dealer.eeprom.before-0123456.eeprom"), factoryImage());

    r = binaryUntilNotThree({"read", "/S3", "-o", dir.path("b.eeprom")}, env);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    r = runToolBinary({"diff", dir.path("a.eeprom"), dir.path("b.eeprom")});
    EXPECT_EQ(r.code, kExitDiffers);
    // The leading line break ties the match to the start of a row, and the trailing space makes
    // 1234567 a whole value. `line` is the position of that break, so the search for the row's end
    // starts one character later. The last eight characters are then a space and seven digits,
    // which proves that the new value is 1111111 and not the tail of a longer number.
    const std::size_t line = r.out.find("\nmap1.a1.address  1234567 ");
    ASSERT_NE(line, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.find('\n', line + 1) - 8, 8), " 1111111") << r.out;
}

TEST(RealTimePagerBinary, FailuresInRealTime) {
    ToolFolder dir;
    // Called directly and not through the retrying helper, since exit 3 is what this run should
    // give.
    ToolRun r = runToolBinary({"read", "/S3", "-o", dir.path("a.eeprom")},
                              {"RV417K_LPT1=sim:" + dir.path("pager.eeprom") + ",fault=noanswer"});
    EXPECT_EQ(r.code, kExitNoAnswer) << r.err;
    r = runToolBinary({"read", "/S3", "/P3", "-o", dir.path("a.eeprom")}, {"RV417K_LPT3=none"});
    EXPECT_EQ(r.code, kExitNoPort) << r.err;
    EXPECT_FALSE(dir.exists("a.eeprom"));
    // All three ports are switched off explicitly, so a real parallel port on the test machine
    // cannot change the outcome.
    r = runToolBinary({"doctor"}, {"RV417K_LPT1=none", "RV417K_LPT2=none", "RV417K_LPT3=none"});
    EXPECT_EQ(r.code, kExitNoPort);
    EXPECT_NE(r.out.find("no parallel port"), std::string::npos) << r.out;
}

}  // namespace
