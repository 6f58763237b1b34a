// series --list against the simulated pager in virtual time: each pager gets the next row of
// the order not done, a row bound to a serial number goes to that pager alone, and a list with a
// fault is refused before any pager is touched.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "ledger/ledger.h"
#include "settings/setting_table.h"
#include "settings/value_format.h"
#include "support/bounded_run.h"
#include "support/file_kinds.h"

namespace {

/// What the order's written attempts gave each pager: serial number -> cap code and title.
std::map<std::uint32_t, std::string> givenRows(const std::string& order) {
    // No location is named, so chooseLedger settles on one from the environment of this process.
    // The tests read back what the command stored there, not what it printed.
    LedgerLocation where;
    std::string err;
    EXPECT_TRUE(chooseLedger(
        std::nullopt, false, [](const char* name) { return std::getenv(name); }, &where, &err))
        << err;
    const std::unique_ptr<Ledger> books = Ledger::open(where, &err);
    std::map<std::uint32_t, std::string> out;
    // An ASSERT macro returns nothing and cannot stand in a function that returns a map, so a
    // ledger that does not open is recorded as a failure and an empty map goes back to the caller.
    if (!books) {
        ADD_FAILURE() << err;
        return out;
    }
    std::vector<LedgerAttempt> attempts;
    EXPECT_EQ(books->attempts(order, &attempts, &err), LedgerResult::ok) << err;
    for (const LedgerAttempt& a : attempts) {
        // An attempt that ended in another way, or has no serial number, gave no pager a row and
        // stays out of the map.
        if (a.result != "written" || !a.serial) continue;
        CodeplugImage image;
        EXPECT_EQ(a.image.size(), std::size_t{kImageSize});
        std::copy(a.image.begin(), a.image.end(), image.bytes.begin());
        EXPECT_EQ(readSerialNumber(image), *a.serial) << "the pager keeps its own serial number";
        // A later written attempt on the same serial number replaces the earlier one. The cap code
        // comes out as seven digits and the title in quotes, filled with spaces to 14 characters:
        // "Dr Adams" has 8, so 6 spaces follow it.
        out[*a.serial] = exportValue(*findSetting("map1.a1.address"), image) + " " +
                         exportValue(*findSetting("title.text"), image);
    }
    return out;
}

constexpr const char* kWard =
    "serial_number,map1.a1.address,title.text\n"
    ",0500001,Dr Adams\n"
    "1000005,0500002,Dr Brown\n"
    ",0500003,Dr Clark\n";

TEST(PagerSeriesList, EachPagerGetsTheNextRowAndABoundRowGoesToItsPagerAlone) {
    static const struct {
        const char* label;
        std::vector<std::uint32_t> pagers;
        // Compared whole with givenRows, so a pager too many fails as surely as a wrong row.
        std::map<std::uint32_t, std::string> given;
    } kCases[] = {
        {"in the list's order",
         {101, 1000005, 103},
         {{101, "0500001 \"Dr Adams      \""},
          {1000005, "0500002 \"Dr Brown      \""},
          {103, "0500003 \"Dr Clark      \""}}},
        {"the bound pager first",
         {1000005, 101, 103},
         {{1000005, "0500002 \"Dr Brown      \""},
          {101, "0500001 \"Dr Adams      \""},
          {103, "0500003 \"Dr Clark      \""}}},
        {"the bound pager last",
         {101, 103, 1000005},
         {{101, "0500001 \"Dr Adams      \""},
          {103, "0500003 \"Dr Clark      \""},
          {1000005, "0500002 \"Dr Brown      \""}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // Each case uses the order name "ward" again and counts on it having nothing done, so the
        // tool and its folder are made anew.
        LinkTool t;
        t.dir.writeImage("ward.eeprom", dealerImage(1));
        t.dir.writeText("ward.csv", kWard);
        // The three empty answers are one Enter for each pager in c.pagers.
        const ToolRun r =
            series(t, {t.dir.path("ward.eeprom"), "--list", t.dir.path("ward.csv"), "--order", "ward"},
                   {"", "", ""}, c.pagers);
        ASSERT_EQ(r.code, kExitOk) << r.err;
        // rfind with start 0 can match only at the very beginning, so 0 means that the text starts
        // with the ledger's line.
        EXPECT_EQ(r.err.rfind("Ledger ", 0), 0u) << "the ledger's line comes first:\n" << r.err;
        EXPECT_NE(r.err.find("\nList " + t.dir.path("ward.csv") + ": 3 rows\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Pager 1 of 3: the next row of the list, Enter to write"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("\n  the row of line 3: cap code 0500002 in Map1 A1\n"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("3 of 3 pagers programmed\n"), std::string::npos) << r.err;
        EXPECT_EQ(givenRows("ward"), c.given);
    }
}

// Pagers 101 and 103 use up the two free rows, so 104 finds only the row bound to 1000005. It must
// be turned away without ending the series, and the bound pager then completes the list.
TEST(PagerSeriesList, APagerNoRowIsLeftForWaitsForTheOneTheRowIsBoundTo) {
    LinkTool t;
    t.dir.writeImage("ward.eeprom", dealerImage(1));
    t.dir.writeText("ward.csv", kWard);
    // Four answers for three rows: the pager that gets nothing uses up an Enter as well.
    const ToolRun r =
        series(t, {t.dir.path("ward.eeprom"), "--list", t.dir.path("ward.csv"), "--order", "ward"},
               {"", "", "", ""}, {101, 103, 104, 1000005});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("0000104 is handed out; nothing was written. Connect another pager"),
              std::string::npos)
        << r.err;
    // Pager 104 must be missing here: being handed out without a write leaves no written attempt.
    EXPECT_EQ(givenRows("ward"),
              (std::map<std::uint32_t, std::string>{{101, "0500001 \"Dr Adams      \""},
                                                    {103, "0500003 \"Dr Clark      \""},
                                                    {1000005, "0500002 \"Dr Brown      \""}}));
}

// Three series share one ledger and one order name. The first stops after a row, the second
// finishes the list from what the ledger holds, and the third brings a changed list under the old
// name.
TEST(PagerSeriesList, ALaterSeriesOnTheSameListCarriesOnAndAnotherListIsRefused) {
    LinkTool t;
    t.dir.writeImage("ward.eeprom", dealerImage(1));
    t.dir.writeText("ward.csv", kWard);
    const std::vector<std::string> args{t.dir.path("ward.eeprom"), "--list", t.dir.path("ward.csv"),
                                        "--order", "ward"};
    // Enter writes pager 101 and "q" answers the next prompt, which leaves two rows open and so
    // gives the exit code for an incomplete order.
    ToolRun r = series(t, args, {"", "q"}, {101});
    EXPECT_EQ(r.code, kExitIncomplete) << r.err;
    EXPECT_NE(r.err.find("\n1 of 3 pagers programmed\n"), std::string::npos) << r.err;

    // Row 3 is the next that pager 102 fits; pager 103 then fits none, since row 2 is bound.
    r = series(t, args, {"", "", ""}, {102, 103, 1000005});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("order ward (joined: 1 pager programmed)"), std::string::npos) << r.err;
    // The count runs on from the first series: pager 102 is the first of this run but the second
    // of the order.
    EXPECT_NE(r.err.find("Pager 2 of 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0000103 is handed out; nothing was written. Connect another pager"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("\n3 of 3 pagers programmed\n"), std::string::npos) << r.err;
    EXPECT_EQ(givenRows("ward"),
              (std::map<std::uint32_t, std::string>{{101, "0500001 \"Dr Adams      \""},
                                                    {102, "0500003 \"Dr Clark      \""},
                                                    {1000005, "0500002 \"Dr Brown      \""}}));

    // The first three rows stay as they were, but one more line changes the file's SHA-256, and
    // the order is held to the digest of the whole list.
    t.dir.writeText("ward.csv", std::string(kWard) + ",0500004,Dr Dent\n");
    // The earlier series have already entered link runs, so the count is taken here and must not
    // have grown after the refused one.
    const int runs = t.clock.runsEntered;
    r = series(t, args, {""}, {105});
    EXPECT_NE(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("order ward holds a row list of SHA-256 "), std::string::npos) << r.err;
    EXPECT_EQ(t.clock.runsEntered, runs) << "no pager was touched";
}

TEST(PagerSeriesList, AListWithAFaultIsRefusedBeforeAnyPagerAndNamesEachFault) {
    static const struct {
        const char* label;
        std::string list;
        // LIST stands for the path of the list, which is known only once the case's folder exists.
        std::string said;
    } kCases[] = {
        {"a bad cap code and a title the pager cannot show",
         "map1.a1.address,title.text\n0500001,Dr Adams\n05x0002,Dr Brown\n0500003,Dr Zoë\n",
         "rv417k-image: LIST:3:1: map1.a1.address: expected a number of one to seven digits\n"
         "rv417k-image: LIST:4:2: title.text: character 6, \"ë\", would be code 0x89, which the pager does "
         "not "
         "show (only 0x20..0x7E and 0xA1..0xFE)\n"
         "rv417k-image: the list LIST is not used, and no pager was touched\n"},
        {"more faults than a screenful",
         [] {
             // All 25 rows are at fault and the closing line speaks of 5 more, so 20 are named one
             // by one before it.
             std::string list = "map1.a1.address\n";
             for (int i = 0; i < 25; ++i) list += "x\n";
             return list;
         }(),
         "rv417k-image: 5 more faults; the list LIST is not used, and no pager was touched\n"},
        {"a byte Windows-1252 leaves undefined",
         "map1.a1.address,title.text\n0500001,M\xFCller\n0500002,x\x81y\n",
         "rv417k-image: LIST:3: byte 0x81 is not text: the file is not UTF-8, and Windows-1252 leaves that "
         "byte "
         "undefined\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        LinkTool t;
        t.dir.writeImage("ward.eeprom", dealerImage(1));
        t.dir.writeText("ward.csv", c.list);
        const std::string path = t.dir.path("ward.csv");
        const ToolRun r = series(t, {t.dir.path("ward.eeprom"), "--list", path}, {""}, {101});
        EXPECT_EQ(r.code, kExitBadFile);
        std::string said = c.said;
        // Each search starts from the beginning again, so the loop ends only as long as the path
        // itself does not contain "LIST".
        for (std::size_t at; (at = said.find("LIST")) != std::string::npos;) said.replace(at, 4, path);
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        EXPECT_EQ(t.clock.runsEntered, 0) << "no pager was touched";
        // The list has to be judged before the ledger is opened; with the two steps swapped, a
        // refused list would leave this folder behind.
        EXPECT_FALSE(t.dir.exists("data")) << "no ledger was opened";
    }
}

// The list has semicolons, quoted fields and CRLF line ends, and its byte 0xF1 is "ñ" in
// Windows-1252. The pager's own code for that letter is 0xA4, within the range it shows, and the
// export writes it as the escape \xA4.
TEST(PagerSeriesList, AListsSpreadsheetTextIsNamedAndConverted) {
    LinkTool t;
    t.dir.writeImage("ward.eeprom", dealerImage(1));
    t.dir.writeText("ward.csv", "\"map1.a1.address\";\"title.text\"\r\n\"0500001\";\"Dr Mu\xF1oz\"\r\n");
    const ToolRun r =
        series(t, {t.dir.path("ward.eeprom"), "--list", t.dir.path("ward.csv"), "--order", "w"}, {""}, {101});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("List " + t.dir.path("ward.csv") + ": 1 row, its Windows-1252 text converted\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(givenRows("w"),
              (std::map<std::uint32_t, std::string>{{101, "0500001 \"Dr Mu\\xA4oz      \""}}));
}

TEST(PagerSeriesList, ASlotARowDisablesIsNamedBeforeTheFirstPager) {
    LinkTool t;
    t.dir.writeImage("ward.eeprom", dealerImage(1));
    t.dir.writeText("ward.csv",
                    "map1.a1.address,map1.a2.address,map1.a2.enable\n1,2,ENB\n3,4,DSB\n5,6,DSB\n");
    // The "q" answers the first prompt, so whatever is said about the rows was said before a pager
    // was written.
    const ToolRun r = series(t, {t.dir.path("ward.eeprom"), "--list", t.dir.path("ward.csv")}, {"q"}, {101});
    const std::string warning =
        "rv417k-image: warning: Map1 A2 is disabled (DSB) in the image of line 3 of " +
        t.dir.path("ward.csv") + ": its pager will not answer to the cap code the row gives there\n";
    // Joining the two texts checks their order and that nothing stands between them.
    EXPECT_NE(r.err.find(warning + "Pager 1 of 3"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Map1 A1 is disabled"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 4 of"), std::string::npos) << "said once:\n" << r.err;
}

TEST(PagerSeriesList, TheOptionsOfASteppedSeriesDoNotGoWithAList) {
    static const struct {
        const char* label;
        // No file L is ever made, so the usage exit code also shows that the options are judged
        // before the list is opened.
        std::vector<std::string> args;
        const char* said;
    } kCases[] = {
        {"--slot", {"--list", "L", "--slot", "1:A1"}, "--list gives each pager the cap codes of its row"},
        {"--start",
         {"--list", "L", "--start", "0500000"},
         "--list gives each pager the cap codes of its row"},
        {"--step", {"--list", "L", "--step", "2"}, "--list gives each pager the cap codes of its row"},
        {"--count", {"--list", "L", "--count", "3"}, "--list: the rows of the list are the count"},
        {"--resume", {"--list", "L", "--resume", "log.csv"}, "a series on a list is carried on by --order"},
        {"standard input", {"--list", "-"}, "--list needs the name of a file"},
        {"no ledger", {"--list", "L", "--no-ledger"}, "--no-ledger does not go with it"},
        {"neither --slot nor --list",
         {},
         "--slot MAP:SLOT is needed, e.g. --slot 1:A1 (map 1 to 3, slot A1 to A6), "
         "or --list ROWS"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        LinkTool t;
        t.dir.writeImage("ward.eeprom", dealerImage(1));
        std::vector<std::string> args{t.dir.path("ward.eeprom")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun r = series(t, args, {""}, {101});
        EXPECT_EQ(r.code, kExitUsage);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(t.clock.runsEntered, 0);
    }
}

// Each kind of name that does not lead to a plain file is put in the list's place; those that do
// are passed over, since a list may be read through them.
TEST(PagerSeriesList, AListThatIsNoFileIsRefusedAtOnce) {
    for (const FileKindCase& k : fileKinds()) {
        if (linkedKind(k.kind) == FileKind::plain) continue;
        SCOPED_TRACE(k.label);
        LinkTool t;
        t.dir.writeImage("ward.eeprom", dealerImage(1));
        const std::string name = plantFileKind(k.kind, t.dir.path("ward.csv"), kWard);
        // Opening or reading some kinds, such as a pipe with no writer, can wait for ever. The
        // limit turns that into an empty result and a failed test instead of a test run that
        // hangs.
        const std::optional<std::string> said = runWithin(30, [&] {
            const ToolRun r = series(t, {t.dir.path("ward.eeprom"), "--list", name}, {""}, {101});
            // The exit code goes in front of the error text so that one string carries both out of
            // the bounded run; a refusal therefore starts with "2 ".
            return std::to_string(r.code) + " " + r.err;
        });
        ASSERT_TRUE(said.has_value()) << "waited on it";
        EXPECT_EQ(said->rfind("2 rv417k-image: ", 0), 0u) << *said;
        EXPECT_NE(said->find("no pager was touched"), std::string::npos) << *said;
    }
}

}  // namespace
