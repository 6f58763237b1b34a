// Putting a pager back: write --force for a pager whose own image fails the tests, the
// signals held while the pager is written, and the command that restores a pager after a
// failure once the write began.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/log_lines.h"
#include "image_tool/sha256.h"
#include "image_tool/signalling_clock.h"
#include "image_tool/tool_commands.h"
#include "platform/ending_signals.h"

namespace {

/// A pager left by a write that broke off: its image fails the validity test.
CodeplugImage brokenPager(std::uint32_t serial = 123456) {
    CodeplugImage image = factoryPager(serial);
    image[0x8B] = 0x00;
    // The checksum is set after the byte is changed, so that it fits and the validity test alone
    // refuses the image.
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

// One pager goes through the whole course: a normal write leaves a backup, a broken image then
// makes a plain write refuse, and the forced write of the backup restores it. The later steps try
// --serial with and without a broken pager, each starting from what the step before left on the
// pager.
TEST(PagerRecovery, WriteForceOfTheBackupPutsBackAPagerWhoseImageFailsTheTests) {
    LinkTool t;
    const CodeplugImage before = factoryImage();
    t.putPager(before);
    t.dir.writeImage("dealer.eeprom", dealerImage());
    ASSERT_EQ(t.run({"write", t.dir.path("dealer.eeprom"), "/S3"}).code, kExitOk);
    const std::string backup = t.dir.path("dealer.eeprom.before-0123456.eeprom");
    ASSERT_EQ(t.dir.readImage("dealer.eeprom.before-0123456.eeprom"), before);

    // The broken pager has the serial number of the factory image, 123456. The forced write keeps
    // the number the pager sent, so only with the same one can the result equal `before` byte for
    // byte.
    t.putPager(brokenPager());
    ToolRun r = t.run({"write", backup, "/S3"});
    EXPECT_EQ(r.code, kExitNoAnswer);
    EXPECT_NE(r.err.find("read before write failed: the image received failed the validity test"),
              std::string::npos)
        << r.err;
    EXPECT_NE(
        r.err.find("this writes it all the same, with the serial number the pager sent and byte 0xCA of "
                   "the file:\n  rv417k-image write --force --serial 0123456 /P1 /S3 " +
                   backup + "\n"),
        std::string::npos)
        << r.err;
    // The refusal comes from the read before write, so the pager must still hold exactly the
    // broken image.
    EXPECT_EQ(t.pager(), brokenPager());

    r = t.run({"write", "--force", backup, "/S3"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(
        r.err.find("the pager's own image fails the validity test or the checksum; as --force asks, it is "
                   "written all the same, with serial number 0123456 and byte 0xCA from " +
                   backup),
        std::string::npos)
        << r.err;
    EXPECT_EQ(t.pager(), before) << "the pager as it was before the first write";
    // The broken image is kept too, under the first file's name and not a backup's.
    EXPECT_EQ(t.dir.readImage("dealer.eeprom.before-0123456-2.eeprom"), brokenPager());
    EXPECT_NE(r.err.find("dealer.eeprom.before-0123456-2.eeprom (it fails the tests)"), std::string::npos);
    // A backup named after the file being written would be called
    // dealer.eeprom.before-0123456.eeprom.before-..., and the names would grow with each restore.
    for (const std::string& name : t.dir.names())
        EXPECT_EQ(name.find(".before-0123456.eeprom.before-"), std::string::npos) << name;

    // A pager whose serial number went with the rest: --serial gives it one.
    t.putPager(brokenPager(999));
    // 21 bits reach up to 2,097,151, so 7654321 is refused as a usage error and 1654321 below is
    // taken. It also outranks the 999 that the broken pager still sends.
    r = t.run({"write", "--force", "--serial", "7654321", t.dir.path("dealer.eeprom"), "/S3"});
    EXPECT_EQ(r.code, kExitUsage) << "above the 21 bits";
    r = t.run({"write", "--force", "--serial", "1654321", t.dir.path("dealer.eeprom"), "/S3"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(readSerialNumber(t.pager()), 1'654'321u);
    EXPECT_NE(r.err.find("with serial number 1654321 and byte 0xCA from --serial and"), std::string::npos)
        << r.err;
    // Without --force the switch is a usage error.
    EXPECT_EQ(t.run({"write", "--serial", "1", t.dir.path("dealer.eeprom")}).code, kExitUsage);

    // Where the pager's own image passes, --force changes nothing: the pager keeps its serial number.
    r = t.run({"write", "--force", "--serial", "42", t.dir.path("dealer.eeprom"), "/S3"});
    // The forced write before this left a valid image with serial number 1654321, so 42 must be
    // ignored although both switches are given.
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(readSerialNumber(t.pager()), 1'654'321u);
}

TEST(PagerRecovery, AFailureOnceTheWriteBeganNamesTheBackupAndTheCommandThatRestoresIt) {
    struct Case {
        const char* label;
        std::string fault;
        std::vector<std::string> switches;
        bool hint;
    };
    // The first two faults show only once the write has begun, when the pager may already be
    // changed. With the third the read before write fails, so there is nothing to put back and no
    // hint may appear.
    const Case cases[] = {
        {"stops acknowledging", "stopack=300", {"/P1", "/S3"}, true},
        {"keeps nothing", "noretain", {"/S1"}, true},
        {"does not answer", "noanswer", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LinkTool t(c.fault);
        t.putPager(factoryImage());
        t.dir.writeImage("my dealer.eeprom", dealerImage());
        std::vector<std::string> args{"write", t.dir.path("my dealer.eeprom")};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        const ToolRun r = t.run(args);
        EXPECT_NE(r.code, kExitOk);
        // The hint names port and speed even where the command line left them out: without
        // switches it must say /P1 and /S2, the values the command fell back on.
        const std::string speed = c.switches.empty() ? "/S2" : c.switches.back();
        // The file name holds a space, so the hint must put the path in single quotes for a shell
        // to take it as one argument.
        const std::string hint = "To put it back:\n  rv417k-image write --force --serial 0123456 /P1 " +
                                 speed + " '" + t.dir.path("my dealer.eeprom.before-0123456.eeprom") + "'\n";
        EXPECT_EQ(r.err.find(hint) != std::string::npos, c.hint) << r.err;
    }
}

TEST(PagerRecovery, ASignalDuringTheWriteWaitsUntilThePagerIsWrittenAndEndsTheCommandThen) {
    for (const int sig : kEndingSignals) {
        const std::string name = signalName(sig);
        SCOPED_TRACE(name);
        LinkTool t;
        SignallingClock clock;
        clock.sig = sig;
        t.env.clock = &clock;
        t.putPager(factoryImage());
        t.dir.writeImage("dealer.eeprom", dealerImage(333));
        const ToolRun r = t.run({"write", t.dir.path("dealer.eeprom"), "-l", t.dir.path("log.csv"), "/S3"});
        EXPECT_EQ(r.code, 128 + sig);
        EXPECT_EQ(r.signal, sig);
        // The read before write is run 1 and the write run 2; a read-back would have made it 3.
        EXPECT_EQ(clock.runs, 2) << "no read-back after the signal";
        EXPECT_EQ(readCapCode(t.pager(), 0, 0).address, 333u) << "the pager holds the whole new image";
        EXPECT_TRUE(passesValidityAndChecksum(t.pager()));
        EXPECT_NE(r.err.find("the write was let end before SIG"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("To put it back:\n  rv417k-image write --force --serial 0123456 /P1 /S3 " +
                             t.dir.path("dealer.eeprom.before-0123456.eeprom")),
                  std::string::npos)
            << r.err;
        const std::string file = t.dir.path("dealer.eeprom");
        // The stage is empty, as the write itself did not fail, and the hash is that of the image
        // the pager now holds. The reason has no comma and so stands without quotes.
        EXPECT_EQ(logFields(t.dir.readText("log.csv")),
                  (std::vector<std::string>{
                      "1,0123456,1:A1,0000333," + file + "," + sha256Hex(t.pager().bytes) + "," + file +
                      ".before-0123456.eeprom,interrupted,,the write was let end before " + name +
                      " ended the command; the pager was not read back"}));
    }
}

// The write under way is let end, so the second pager holds its cap code although the command
// stops there. Were the code not counted, a resumed series would give the same one to another
// pager.
TEST(PagerRecovery, ASeriesEndedByASignalDuringAWriteCountsThatPagersCapCodeAsIssued) {
    LinkTool t;
    SignallingClock clock;
    t.env.clock = &clock;
    clock.run = 5;  // the second pager's write: runs 1..3 are the first pager's
    t.dir.writeImage("dealer.eeprom", dealerImage(440'000));
    const std::string log = t.dir.path("log.csv"), file = t.dir.path("dealer.eeprom");
    // Pager 81 is put on before the first answer and 82 before the second. They get 0440000 and
    // 0440001, so 0440002 is next; the signal ends the command before the third answer is used.
    LineByLine lines({"", "", ""},
                     [&](std::size_t i) { t.putPager(factoryPager(static_cast<std::uint32_t>(81 + i))); });
    std::istream in(&lines);
    ToolRun r = t.run({"series", file, "--slot", "1:A1", "-l", log, "/S3"}, in);
    EXPECT_EQ(r.code, 128 + SIGINT);
    EXPECT_NE(r.err.find("2 pagers programmed; the next cap code is 0440002 in Map1 A1"), std::string::npos)
        << r.err;
    EXPECT_EQ(readCapCode(t.pager(), 0, 0).address, 440'001u);

    // The plain clock sends no signal, so the resumed series can run to its end.
    t.env.clock = &t.clock;
    // A fresh pager 83 is put on before `q` as well, so the pager file no longer shows the cap
    // code just written; the check below reads the error stream instead.
    LineByLine next({"", "q"}, [&](std::size_t) { t.putPager(factoryPager(83)); });
    std::istream in2(&next);
    r = t.run({"series", file, "--slot", "1:A1", "--resume", log, "/S3"}, in2);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("Pager 1: cap code 0440002"), std::string::npos) << r.err;
}

// The real binary in real time at the highest speed, each ending signal in the data phase.
TEST(RealTimePagerRecoveryBinary, AnEndingSignalInTheDataPhaseLeavesTheOldOrTheNewImageAndARestoreHint) {
    for (const int sig : kEndingSignals) {
        SCOPED_TRACE(signalName(sig));
        ToolFolder dir;
        const std::vector<std::string> env{"RV417K_LPT1=sim:" + dir.path("pager.eeprom")};
        dir.writeImage("pager.eeprom", factoryImage());
        dir.writeImage("dealer.eeprom", dealerImage(555));
        ToolRun r;
        std::string seen;
        // A busy machine can make the real-time read before write fail; the run is made again.
        for (int attempt = 0; attempt < 3 && r.code < 0; ++attempt) {
            ToolProcess p({"write", dir.path("dealer.eeprom"), "/S3"}, env);
            // The data phase follows the handshake at once and lasts most of a second.
            if (!p.awaitErr("[Wait!     Write-Cont-B]", 20)) {
                seen = p.err();
                continue;
            }
            ::usleep(150'000);
            // The pause after the handshake puts the signal among the data bits and not at the
            // start of the write.
            p.signal(sig);
            r = p.wait();
        }
        ASSERT_GE(r.code, 0) << "the data phase was never reached:\n" << seen;
        EXPECT_EQ(r.code, 128 + sig) << r.err;
        const CodeplugImage pager = dir.readImage("pager.eeprom");
        // Rebuilds what the write sends: the dealer's image with the pager's own bytes taken over.
        // The checksum is set last, as it must fit those bytes. The pager must then hold the old
        // image or this one in full, never a mixture.
        CodeplugImage written = dealerImage(555);
        takeOverPagerBytes(written, factoryImage());
        written[kOffChecksum] = ImageChecksum(written);
        EXPECT_TRUE(pager == factoryImage() || pager == written);
        EXPECT_NE(r.err.find("To put it back:\n  rv417k-image write --force --serial 0123456 /P1 /S3 " +
                             dir.path("dealer.eeprom.before-0123456.eeprom")),
                  std::string::npos)
            << r.err;
    }
}

TEST(RealTimePagerRecoveryBinary, SigintDuringAReadEndsItAtOnce) {
    ToolFolder dir;
    ToolProcess p({"read", "-o", dir.path("a.eeprom"), "/S1"},
                  {"RV417K_LPT1=sim:" + dir.path("pager.eeprom")});
    // The signal waits for the data bits to begin. At /S1 they are 2048 times 8 ticks of 120
    // clocks at 1,193,182 Hz, about 1.65 s, so an end within 800 ms shows that the read was broken
    // off.
    ASSERT_TRUE(p.awaitErr("[Wait!     Read-DataBit]", 20)) << p.err();
    const auto signalled = std::chrono::steady_clock::now();
    p.signal(SIGINT);
    const ToolRun r = p.wait();
    EXPECT_EQ(r.code, 128 + SIGINT) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(800))
        << "the read's data bits alone take 1.6 s at /S1";
    // The test wrote no pager file; the one found here was made by the simulated port during the
    // run.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"pager.eeprom"}) << "no output, no temporary file";
}

}  // namespace

namespace {

// A signal in the read-back ends the command at once, as in any read; the pager was written, so
// the log, the count and the next cap code must say so.
TEST(RealTimePagerRecoveryBinary, ASignalDuringTheReadBackOfASeriesStillLogsThePagerAndStepsTheCapCode) {
    ToolFolder dir;
    dir.writeImage("dealer.eeprom", dealerImage(660'000));
    const std::vector<std::string> env{"RV417K_LPT1=sim:" + dir.path("pager.eeprom")};
    const std::string log = dir.path("log.csv");
    ToolRun r;
    // Each try uses the same folder and log, so a failed one can leave rows behind; the loop ends
    // only when the signal itself ended the command.
    for (int attempt = 0; attempt < 3 && r.code != 128 + SIGTERM; ++attempt) {
        ToolProcess p({"series", dir.path("dealer.eeprom"), "--slot", "1:A1", "-l", log, "/S3"}, env);
        p.input("\n");
        // A busy machine can make the real-time write fail; the series then asks again.
        if (!p.awaitErr("Write code OK !!]\n  [Wait!     Read-Start]\n  [Wait!     Read-Connect]", 20))
            continue;
        // The awaited text has the write's OK followed by two read statuses, which places the
        // signal in the read-back and not in the read before write.
        p.signal(SIGTERM);
        r = p.wait();
    }
    ASSERT_EQ(r.code, 128 + SIGTERM) << r.err;
    EXPECT_NE(r.err.find("the pager was written, and not read back; its image of before the write is in " +
                         dir.path("dealer.eeprom.before-0123456.eeprom") + ". To put it back:"),
              std::string::npos)
        << r.err;
    // The pager got 0660000 and counts as programmed without a read-back, so the next code is one
    // higher.
    EXPECT_NE(r.err.find("1 pager programmed; the next cap code is 0660001 in Map1 A1"), std::string::npos);
    // The row of the pager that the signal handler wrote; a busy machine's failed tries come before it.
    const std::vector<std::string> rows = logFields(dir.readText("log.csv"));
    ASSERT_FALSE(rows.empty());
    const std::string file = dir.path("dealer.eeprom");
    // Here the stage is read-back, unlike the empty one of a signal during the write. The reason
    // holds a comma, so the log writes it in quotes, and logFields returns them unchanged.
    EXPECT_EQ(rows.back(),
              "1,0123456,1:A1,0660000," + file + "," + sha256Hex(dir.readImage("pager.eeprom").bytes) + "," +
                  file +
                  ".before-0123456.eeprom,interrupted,read-back,\"a signal ended the command after the "
                  "write, before the read-back\"");
}

}  // namespace
