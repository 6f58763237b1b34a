// series against the simulated pager in virtual time, with a pager swapped on the cable
// before each answer: the books that keep a cap code from being issued twice, the log,
// the prompt and the exit status.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <tuple>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/log_lines.h"
#include "image_tool/sha256.h"
#include "image_tool/tool_commands.h"
#include "image_tool/tool_version.h"
#include "support/child_run.h"

namespace {

/// The image_file and image_sha256 fields of a row of `file`, whose image is `image`, and the
/// comma after them.
std::string imageFields(const std::string& file, const CodeplugImage& image) {
    return file + "," + sha256Hex(image.bytes) + ",";
}

/// The same fields of a row of a write of `file`: the hash of `image` as the factory pager with
/// serial number `serial` is sent it, with `capCode` in `map`'s `slot`.
std::string sentFields(const std::string& file, CodeplugImage image, std::uint32_t serial,
                       std::uint32_t capCode, int map = 0, int slot = 0) {
    writeCapCodeAddress(image, map, slot, capCode);
    return imageFields(file, sentTo(image, factoryPager(serial)));
}

TEST(PagerSeries, StepsTheCapCodeAsF3DoesAcrossTheRangeRule) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(2'097'150));
    const ToolRun r = series(t, {t.dir.path("dealer.eeprom"), "--slot", "1:A1", "-l", t.dir.path("log.csv")},
                             {"", "", "", "q"}, {11, 12, 13});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const std::string file = t.dir.path("dealer.eeprom");
    const CodeplugImage image = dealerImage();
    EXPECT_EQ(logFields(t.dir.readText("log.csv")),
              (std::vector<std::string>{
                  "1,0000011,1:A1,2097150," + sentFields(file, image, 11, 2'097'150) + file +
                      ".before-0000011.eeprom,written,,",
                  "1,0000012,1:A1,2097151," + sentFields(file, image, 12, 2'097'151) + file +
                      ".before-0000012.eeprom,written,,",
                  "1,0000013,1:A1,0097152," + sentFields(file, image, 13, 97'152) + file +
                      ".before-0000013.eeprom,written,,",
              }));
    EXPECT_EQ(sentFields(file, image, 13, 97'152), imageFields(file, t.pager()))
        << "the hash of the image that the last pager holds";
    EXPECT_EQ(readCapCode(t.pager(), 0, 0).address, 97'152u);
    EXPECT_NE(r.err.find("Pager 4: cap code 0097153, Enter to write, q to end: q\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("3 pagers programmed; the next cap code is 0097153 in Map1 A1"), std::string::npos);
    // Every pager's image before its write, each under its own serial number.
    for (const char* name : {"dealer.eeprom.before-0000011.eeprom", "dealer.eeprom.before-0000013.eeprom"})
        EXPECT_TRUE(t.dir.exists(name)) << name;
}

TEST(PagerSeries, TheSamePagerTwiceIsRefusedAndItsCapCodeIsNotUsed) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(500'000));
    const std::string name = "log.csv", log = t.dir.path(name);
    // Pager 21, pager 21 again (refused), pager 22, and pager 22 once more on purpose.
    const ToolRun r = series(t, {t.dir.path("dealer.eeprom"), "--slot", "1:A1", "--log", log},
                             {"", "", "", "again", "q"}, {21, 21, 22, 22});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("the pager with serial number 0000021 was programmed already (cap code 0500000"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing was written, and cap code 0500001 is still the next"), std::string::npos);
    const std::string second = "Pager 2: cap code 0500001, Enter to write, q to end: ";
    EXPECT_NE(r.err.find(second, r.err.find(second) + 1), std::string::npos)
        << "the prompt comes back for the same pager count and cap code";

    // Each cap code written once; the refused pager has no backup, since nothing was written.
    // A refused pager was sent nothing: its row has no image hash.
    const std::string file = t.dir.path("dealer.eeprom");
    const CodeplugImage image = dealerImage();
    EXPECT_EQ(logFields(t.dir.readText(name)),
              (std::vector<std::string>{
                  "1,0000021,1:A1,0500000," + sentFields(file, image, 21, 500'000) + file +
                      ".before-0000021.eeprom,written,,",
                  "1,0000021,1:A1,0500001," + file + ",," +
                      ",refused,,\"the pager with serial number 0000021 was programmed already (cap code "
                      "0500000, <time>)\"",
                  "1,0000022,1:A1,0500001," + sentFields(file, image, 22, 500'001) + file +
                      ".before-0000022.eeprom,written,,",
                  "1,0000022,1:A1,0500002," + sentFields(file, image, 22, 500'002) + file +
                      ".before-0000022.eeprom,written,,",
              }))
        << r.err;

    // --again lets every pager through.
    const ToolRun again = series(
        t, {t.dir.path("dealer.eeprom"), "--slot", "1:A1", "--count", "2", "--again", "--start", "0600000"},
        {"", ""}, {21, 21});
    EXPECT_EQ(again.code, kExitOk) << again.err;
    EXPECT_EQ(readCapCode(t.pager(), 0, 0).address, 600'001u);
}

TEST(PagerSeries, ResumeCarriesOnAfterTheLogsLastCapCodeAndKeepsItsBooks) {
    LinkTool t;
    CodeplugImage image = dealerImage();
    writeCapCodeAddress(image, 1, 2, 700'000);
    image[kOffChecksum] = ImageChecksum(image);
    t.dir.writeImage("dealer.eeprom", image);
    const std::string name = "day.csv", log = t.dir.path(name), file = t.dir.path("dealer.eeprom");
    ASSERT_EQ(series(t, {file, "--slot", "2:A3", "--log", log}, {"", "", "q"}, {31, 32}).code, kExitOk);

    // The next morning: the last pager of yesterday comes back to the bench, then a new one.
    ToolRun r = series(t, {file, "--slot", "2:A3", "--resume", log}, {"", "", "q"}, {32, 33});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("Pager 1: cap code 0700002"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("serial number 0000032 was programmed already (cap code 0700001"),
              std::string::npos);
    EXPECT_EQ(readCapCode(t.pager(), 1, 2).address, 700'002u);
    // The resumed series appends to its log, under a run id of its own.
    const auto fields = [&](std::uint32_t serial, std::uint32_t capCode) {
        return sentFields(file, image, serial, capCode, 1, 2);
    };
    EXPECT_EQ(logFields(t.dir.readText(name)),
              (std::vector<std::string>{
                  "1,0000031,2:A3,0700000," + fields(31, 700'000) + file + ".before-0000031.eeprom,written,,",
                  "1,0000032,2:A3,0700001," + fields(32, 700'001) + file + ".before-0000032.eeprom,written,,",
                  "1,0000032,2:A3,0700002," + file + ",," +
                      ",refused,,\"the pager with serial number 0000032 was programmed already (cap code "
                      "0700001, <time>)\"",
                  "1,0000033,2:A3,0700002," + fields(33, 700'002) + file + ".before-0000033.eeprom,written,,",
              }));
    const std::vector<LogLine> rows = logLines(t.dir.readText(name));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].runId, rows[1].runId);
    EXPECT_NE(rows[1].runId, rows[2].runId);
    EXPECT_EQ(rows[2].runId, rows[3].runId);

    // A cap code that the log shows as issued is refused before any pager, unless forced.
    r = series(t, {file, "--slot", "2:A3", "--log", log, "--start", "0700001"}, {""}, {34});
    EXPECT_EQ(r.code, kExitIncomplete);
    EXPECT_NE(r.err.find("cap code 0700001 was issued already (to the pager with serial number 0000032"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readCapCode(t.pager(), 1, 2).address, 700'002u) << "nothing was written";
    r = series(t, {file, "--slot", "2:A3", "--log", log, "--start", "0700001", "--force", "--count", "1"},
               {""}, {34});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(readCapCode(t.pager(), 1, 2).address, 700'001u);

    // A log that issued nothing cannot be carried on from.
    t.dir.writeText("empty.csv",
                    t.dir.readText("day.csv").substr(0, t.dir.readText("day.csv").find('\n') + 1));
    r = series(t, {file, "--slot", "2:A3", "--resume", t.dir.path("empty.csv")}, {""}, {35});
    EXPECT_EQ(r.code, kExitBadFile);
    EXPECT_NE(r.err.find("shows no cap code issued to carry on from; give --start"), std::string::npos)
        << r.err;
}

TEST(PagerSeries, ThePromptCountsPagersAndTheExitStatusSaysWhetherTheBatchIsDone) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(100));
    const std::string file = t.dir.path("dealer.eeprom");
    // "yes" is no known answer: it brings up the help and the prompt returns for pager 1. The
    // empty answer then writes 0000000 to pager 41. The " " comes with pager 41 still there and
    // must lead to no second write, so pager 42 gets 0000001 and the count of 2 is reached.
    ToolRun r =
        series(t, {file, "--slot", "1:2", "--count", "2"}, {"yes", "", " ", "", ""}, {41, 41, 41, 42});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("Pager 1 of 2: cap code 0000000, Enter to write, q to end: yes\n"
                         "  Enter writes the pager, q ends the series, again writes"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Pager 2 of 2: cap code 0000001"), std::string::npos);
    EXPECT_NE(r.err.find("2 of 2 pagers programmed; the next cap code is 0000002 in Map1 A2"),
              std::string::npos);
    // The slot was given as 1:2, without its letter, and means the same as 1:A2.
    EXPECT_EQ(readCapCode(t.pager(), 0, 1).address, 1u) << "slot A2 of the default image holds 0, then 1";

    // One series with its expected end: `fault` goes to the simulated pager, `code` is the exit
    // status and `errPart` a piece of the messages that must appear.
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::vector<std::string> lines;
        std::string fault;
        int code;
        std::string errPart;
    };
    // The same answers, one write and then q, end differently: with --count 3 the batch is
    // incomplete, without a count it is done. A pager that failed and was left at q makes the
    // batch incomplete even without a count.
    const Case cases[] = {
        {"q before the count",
         {"--count", "3"},
         {"", "q"},
         "",
         kExitIncomplete,
         "the series ended before every pager was programmed: 1 of 3 programmed"},
        {"end of input before the count", {"--count", "3"}, {""}, "", kExitIncomplete, "1 of 3 programmed"},
        {"q without a count", {}, {"", "Q"}, "", kExitOk, "1 pager programmed"},
        {"a failed pager left at q",
         {},
         {"", "q"},
         "noanswer",
         kExitIncomplete,
         "The cap code stays 0000000"},
        {"the port cannot be used", {}, {""}, "", kExitNoPort, "LPT2: no parallel port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own tool and folder, so no pager, file or fault carries over to the
        // next one.
        LinkTool u(c.fault);
        u.dir.writeImage("dealer.eeprom", dealerImage(100));
        std::vector<std::string> args{u.dir.path("dealer.eeprom"), "--slot", "3:A6"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The port case is picked out by the exit status it expects; its /P2 names the port that
        // the message calls LPT2.
        if (c.code == kExitNoPort) args.push_back("/P2");
        r = series(u, args, c.lines, {51, 52});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }

    // The cases above accept 3:A6. Here a map above 3, a slot above 6, a missing slot and a letter
    // other than A are each a usage error.
    for (const char* slot : {"4:A1", "1:A7", "1", "1:B1"}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(t.run({"series", file, "--slot", slot}).code, kExitUsage);
    }
    // The first entry spells out its type, from which the loop deduces the type of the bare lists
    // after it; being empty, it is also the call without --slot. 2097152 is one above the highest
    // cap code.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                                {"--slot", "1:A1", "--count", "0"},
                                                {"--slot", "1:A1", "--start", "2097152"},
                                                {"--slot", "1:A1", "--retries", "x"}}) {
        std::vector<std::string> args{"series", file};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(t.run(args).code, kExitUsage) << args.back();
    }
}

TEST(PagerSeries, SeveralSlotsStepTogetherEachFromItsOwnStartByTheStep) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(123));
    const std::string file = t.dir.path("dealer.eeprom");
    const ToolRun r = series(t,
                             {file, "--slot", "1:A1=0500000", "--slot", "1:A2=2097150", "--slot", "2:A1",
                              "--step", "5", "--count", "2", "-l", t.dir.path("log.csv")},
                             {"", ""}, {81, 82});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // The default image enables Map1 A1 only: the others are named before the first pager.
    const std::size_t first = r.err.find("Pager 1 of 2");
    for (const char* slot : {"Map1 A2", "Map2 A1"})
        EXPECT_LT(r.err.find(std::string("warning: ") + slot + " is disabled (DSB)"), first) << r.err;
    EXPECT_EQ(r.err.find("Map1 A1 is disabled"), std::string::npos);
    EXPECT_NE(r.err.find("Pager 1 of 2: cap codes 0500000 (1:A1), 2097150 (1:A2), 0000000 (2:A1), Enter"),
              std::string::npos)
        << r.err;
    // Past 2097151 the range rule of F3 holds, five presses on.
    EXPECT_NE(r.err.find("Pager 2 of 2: cap codes 0500005 (1:A1), 0097155 (1:A2), 0000005 (2:A1), Enter"),
              std::string::npos);
    EXPECT_NE(r.err.find("2 of 2 pagers programmed; the next cap codes are 0500010 in Map1 A1, 0097160 in "
                         "Map1 A2, 0000010 in Map2 A1"),
              std::string::npos);
    for (const auto& [map, slot, code] : {std::tuple{0, 0, 500'005u}, {0, 1, 97'155u}, {1, 0, 5u}})
        EXPECT_EQ(readCapCode(t.pager(), map, slot).address, code) << map << ":" << slot;
    EXPECT_TRUE(readCapCode(t.pager(), 0, 1).disabled) << "a slot's flag bits stay as the file has them";

    static const std::vector<std::string> kBad[] = {
        {"--slot", "1:A1", "--slot", "1:1"},
        {"--slot", "1:A1=2097152"},
        {"--slot", "1:A1=x"},
        {"--slot", "1:A1=0500000", "--start", "0600000"},
        {"--slot", "1:A1", "--slot", "1:A2", "--start", "0600000"},
        {"--slot", "1:A1", "--step", "0"},
        {"--slot", "1:A1", "--step", "1000000"},
        {"--slot", "1:A1", "--slot", "1:A2", "--resume", "log.csv"},
    };
    for (const std::vector<std::string>& bad : kBad) {
        std::vector<std::string> args{"series", file};
        args.insert(args.end(), bad.begin(), bad.end());
        SCOPED_TRACE(bad[bad.size() - 2] + " " + bad.back());
        EXPECT_EQ(t.run(args).code, kExitUsage);
    }
}

TEST(PagerLog, ARowForEveryAttemptWithWhatItTookAndWhatCameOfIt) {
    LinkTool t("noanswer");
    t.dir.writeImage("dealer.eeprom", dealerImage(900'000));
    const std::string name = "log.csv", log = t.dir.path(name), file = t.dir.path("dealer.eeprom");
    ToolRun r = series(t, {file, "--slot", "1:A1", "--log", log, "--retries", "2"}, {"", "q"}, {61});
    EXPECT_EQ(r.code, kExitIncomplete) << r.err;
    EXPECT_NE(r.err.find("attempt 2 failed: read before write failed: the pager did not answer"),
              std::string::npos)
        << r.err;

    t.simulate(1);
    r = series(t, {file, "--slot", "1:A1", "--log", log}, {"", "q"}, {61});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const std::string text = t.dir.readText(name);
    EXPECT_EQ(
        text.substr(0, text.find('\n')),
        "time,run_id,attempt,serial_number,slot,cap_code,image_file,image_sha256,backup_file,result,stage,"
        "reason,tool_version");
    // An attempt that never saw the pager sent it nothing: no image hash.
    const std::string fileFields = sentFields(file, dealerImage(), 61, 900'000);
    const std::string noAnswer =
        ",failed,read before write Start,read before write failed: the pager did not answer (its line never "
        "rose); is it on the cable and switched on?";
    const std::vector<std::string> seriesRows{
        "1,,1:A1,0900000," + file + ",," + noAnswer,
        "2,,1:A1,0900000," + file + ",," + noAnswer,
        "3,,1:A1,0900000," + file + ",," + noAnswer,
        "1,0000061,1:A1,0900000," + fileFields + file + ".before-0000061.eeprom,written,,",
    };
    EXPECT_EQ(logFields(text), seriesRows);
    for (const LogLine& row : logLines(text)) EXPECT_EQ(row.toolVersion, std::string(toolVersion()));

    // read and write keep the same log; a second backup of one pager has a name of its own.
    ASSERT_EQ(t.run({"read", "-o", t.dir.path("r.eeprom"), "-l", log, "/S3"}).code, kExitOk);
    ASSERT_EQ(t.run({"write", file, "--log=" + log, "/S3"}).code, kExitOk);
    std::vector<std::string> more = seriesRows;
    more.push_back("1,0000061,,," + imageFields(t.dir.path("r.eeprom"), t.dir.readImage("r.eeprom")) +
                   ",read,,");
    // A plain write's row names the image's first enabled slot and its cap code.
    more.push_back("1,0000061,1:A1,0900000," + fileFields + file + ".before-0000061-2.eeprom,written,,");
    EXPECT_EQ(logFields(t.dir.readText(name)), more);
}

TEST(PagerLog, ALogThatCannotBeKeptSaysWhyBeforeAnyPager) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage());
    const std::string file = t.dir.path("dealer.eeprom");
    // The first version's log: a series carries on from it, but does not append to it.
    t.dir.writeText("old.csv",
                    "time,serial number,cap code,result\n2026-01-01T10:00:00,0000071,0800000,written\n");
    ToolRun r = series(t, {file, "--slot", "1:A1", "--log", t.dir.path("old.csv")}, {""}, {72});
    EXPECT_EQ(r.code, kExitBadFile);
    EXPECT_NE(r.err.find("does not begin with the header of this version's log"), std::string::npos) << r.err;
    // The old log supplies the books and the new file takes the rows. The old log's last code
    // 0800000 makes 0800001 the first on offer, and its serial number 0000071 refuses the first
    // pager.
    r = series(t, {file, "--slot", "1:A1", "--resume", t.dir.path("old.csv"), "-l", t.dir.path("new.csv")},
               {"", "", "q"}, {71, 72});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("Pager 1: cap code 0800001"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0000071 was programmed already"), std::string::npos);

    // A folder in place of the log is a path that cannot be opened for rows.
    ASSERT_EQ(::mkdir(t.dir.path("folder").c_str(), 0755), 0);
    // Taken after the series above has finished, so only the read and the write below could move
    // the counter.
    const int runs = t.clock.runsEntered;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read", "-o", t.dir.path("a.eeprom"), "-l", t.dir.path("folder")},
          {"write", file, "-l", t.dir.path("folder")}}) {
        r = t.run(args);
        EXPECT_EQ(r.code, kExitBadFile);
        EXPECT_NE(r.err.find("the log " + t.dir.path("folder") + " is a folder"), std::string::npos) << r.err;
    }
    EXPECT_EQ(t.clock.runsEntered, runs) << "the pager was left alone";
}

// The books a series carries on from must be this series': a log whose last issuing row stepped
// another slot, or sent its pager another image than the file with that row's cap code, would
// hand out the cap codes of another order. A row cut short, or a line that is no row, is named.
TEST(PagerSeries, ALogOfAnotherSlotOrImageOrWithALineOfAnotherKindIsNamedBeforeAnyPager) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(500'000));
    CodeplugImage other = dealerImage(500'000);
    other[0x40] ^= 1;
    other[kOffChecksum] = ImageChecksum(other);
    t.dir.writeImage("other.eeprom", other);
    const std::string file = t.dir.path("dealer.eeprom"), log = t.dir.path("day.csv");
    ASSERT_EQ(series(t, {file, "--slot", "1:A1", "--log", log}, {"", "q"}, {51}).code, kExitOk);
    const std::string day = t.dir.readText("day.csv");
    t.dir.writeText("cut.csv", day + "2026-05-01T09:01:00+00:00,r1,1,0000052,1:A1,0500001,d.eeprom,a");
    t.dir.writeText("noted.csv", day + "a note of the day\n");
    // The version before logged the file's own hash for every pager.
    std::string before = day;
    const std::string sent = sha256Hex(sentTo(dealerImage(500'000), factoryPager(51)).bytes);
    ASSERT_NE(before.find(sent), std::string::npos);
    t.dir.writeText("before.csv",
                    before.replace(before.find(sent), sent.size(), sha256Hex(dealerImage(500'000).bytes)));
    const std::string lastRow = "line 2 of the log " + log + ", the last that issued a cap code (0500000), ";
    const struct {
        const char* label;
        std::vector<std::string> args;
        int code;
        std::string said;  // on the error stream
    } cases[] = {
        {"another slot",
         {file, "--slot", "1:A2", "--resume", log},
         kExitBadFile,
         "rv417k-image: " + lastRow +
             "is of slot 1:A1, not of 1:A2; the series would carry on from it. Give --start to choose the "
             "cap "
             "code all the same\n"},
        {"another slot, --start",
         {file, "--slot", "1:A2", "--resume", log, "--start", "0600000"},
         kExitOk,
         "rv417k-image: warning: " + lastRow + "is of slot 1:A1, not of 1:A2\n"},
        {"another image",
         {t.dir.path("other.eeprom"), "--slot", "1:A1", "--resume", log},
         kExitBadFile,
         lastRow +
             "sent its pager another image than this series' file with that cap code; the series would"},
        {"the same image", {file, "--slot", "1:A1", "--resume", log}, kExitOk, "Pager 1: cap code 0500001"},
        {"a row cut short",
         {file, "--slot", "1:A1", "--resume", t.dir.path("cut.csv")},
         kExitOk,
         "rv417k-image: warning: line 3 of the log " + t.dir.path("cut.csv") +
             " is cut short (8 of 13 fields); its cap code 0500001 is counted as issued, and its pager as "
             "programmed\n"},
        {"a line of another kind",
         {file, "--slot", "1:A1", "--log", t.dir.path("noted.csv")},
         kExitBadFile,
         "rv417k-image: line 3 of the log " + t.dir.path("noted.csv") +
             " is not a row of this tool's log (its first field is not a time)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const CodeplugImage before = t.pager();
        const ToolRun r = series(t, c.args, {"q"}, {});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(t.pager(), before) << "no pager was written";
        if (c.code != kExitOk) {
            EXPECT_EQ(r.err.find("Pager 1"), std::string::npos) << "refused before any pager";
        }
    }
    EXPECT_NE(series(t, {file, "--slot", "1:A1", "--resume", t.dir.path("cut.csv")}, {"q"}, {})
                  .err.find("Pager 1: cap code 0500002"),
              std::string::npos)
        << "the cut row's cap code counts as issued";
}

// A log that stops taking rows (a full disk, here a file size limit in a child) ends every link
// command with its own reason and exit 2, once the attempt it could not record is over: a
// series asks for no further pager, and a read keeps no image the books do not show.
TEST(PagerLog, ARowTheLogCannotTakeEndsTheCommandWithTheWritesOwnReason) {
    const struct {
        const char* label;
        std::vector<std::string> args;  // after the command's name; FILE, LOG and OUT are filled in
        bool pagerWritten;
    } cases[] = {
        // The ledger, a file of its own, would meet the limit first: these keep the log's books only.
        {"write", {"write", "FILE", "-l", "LOG", "--no-ledger", "/S3"}, true},
        {"series",
         {"series", "FILE", "--slot", "1:A1", "--count", "3", "-l", "LOG", "--no-ledger", "/S3"},
         true},
        {"read", {"read", "-o", "OUT", "-l", "LOG", "--no-ledger", "/S3"}, false},
        {"verify", {"verify", "FILE", "-l", "LOG", "--no-ledger", "/S3"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LinkTool t;
        t.putPager(factoryPager(41));
        t.dir.writeImage("dealer.eeprom", dealerImage(800'000));
        const std::string log = t.dir.path("log.csv");
        // Rows of an earlier day, so that the limit lets the pager's backup (256 bytes) be made.
        std::string earlier = std::string(kLogHeader) + "\n";
        for (int i = 0; i < 4; ++i)
            earlier += "2026-05-01T09:04:00+00:00,r1,1,0000034,,,r.eeprom,cd,,read,,,1.0\n";
        t.dir.writeText("log.csv", earlier);
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            a = a == "FILE"  ? t.dir.path("dealer.eeprom")
                : a == "LOG" ? log
                : a == "OUT" ? t.dir.path("a.eeprom")
                             : a;
        const ChildOutcome outcome = runInChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);  // as the tool's main sets it
            const rlimit limit{earlier.size() + 40, earlier.size() + 40};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kChildSkip);
            const ToolRun r = t.run(args, "\n\n\n");
            EXPECT_EQ(r.code, kExitBadFile) << r.err;
            EXPECT_NE(r.err.find("the log " + log + " cannot be written: File too large; "),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(r.err.find("Pager 2"), std::string::npos) << "no further pager was asked for";
        });
        ASSERT_EQ(outcome, ChildOutcome::passed);
        EXPECT_EQ(readCapCode(t.pager(), 0, 0).address,
                  c.pagerWritten ? 800'000u : readCapCode(factoryPager(41), 0, 0).address);
        EXPECT_FALSE(t.dir.exists("a.eeprom")) << "no image that the log does not show";
    }
}

TEST(PagerLog, AnEmptyLogNameIsAUsageError) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage());
    const int runs = t.clock.runsEntered;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"write", t.dir.path("dealer.eeprom"), "-l", ""},
          {"write", t.dir.path("dealer.eeprom"), "--log="},
          {"read", "-o", t.dir.path("a.eeprom"), "--log", ""},
          {"series", t.dir.path("dealer.eeprom"), "--slot", "1:A1", "-l", ""}}) {
        SCOPED_TRACE(args[0] + " " + args[args.size() - 1]);
        const ToolRun r = t.run(args);
        EXPECT_EQ(r.code, kExitUsage);
        EXPECT_NE(r.err.find(" needs the name of a log file, not an empty one"), std::string::npos) << r.err;
    }
    EXPECT_EQ(t.clock.runsEntered, runs) << "the pager was left alone";
}

}  // namespace

namespace {

// The real binary, left at its prompt: a signal ends it, and it still says where it stands.
TEST(PagerSeriesBinary, ASignalAtThePromptSaysTheCountAndTheNextCapCode) {
    ToolFolder dir;
    dir.writeImage("dealer.eeprom", dealerImage(123'000));
    // A separate process cannot use the test's own simulated pager, so the environment points its
    // LPT1 at one kept in a file.
    ToolProcess p({"series", dir.path("dealer.eeprom"), "--slot", "1:A1", "--count", "5", "/S3"},
                  {"RV417K_LPT1=sim:" + dir.path("pager.eeprom")});
    // The signal is sent only once the prompt is out, so it arrives while the tool waits for an
    // answer and not during start-up.
    ASSERT_TRUE(p.awaitErr("Pager 1 of 5: cap code 0123000, Enter to write, q to end: ", 10)) << p.err();
    p.signal(SIGTERM);
    const ToolRun r = p.wait();
    // The usual shell convention for a process ended by a signal, 128 plus its number: 128 + 15 =
    // 143 for SIGTERM.
    EXPECT_EQ(r.code, 128 + SIGTERM);
    // The leading newline matters: the prompt leaves the cursor at its end, and the closing line
    // must start on a line of its own.
    EXPECT_NE(r.err.find("\n0 of 5 pagers programmed; the next cap code is 0123000 in Map1 A1\n"),
              std::string::npos)
        << r.err;
}

}  // namespace
