// The small things a day of batch work runs into: an output that cannot be written found out
// before the pager is read, backups kept in a folder of their own and not saved twice, and
// messages that say why a port or a log cannot be used.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"

namespace {

TEST(ImageToolDetails, AReadWhoseOutputCannotBeWrittenLeavesThePagerAlone) {
    LinkTool t;
    t.putPager(factoryImage());
    ASSERT_EQ(::mkdir(t.dir.path("folder").c_str(), 0755), 0);
    for (const std::string& out : {t.dir.path("folder"), t.dir.path("no-such-folder/a.eeprom")}) {
        SCOPED_TRACE(out);
        const ToolRun r = t.run({"read", "-o", out, "/S3"});
        EXPECT_EQ(r.code, kExitBadFile);
        EXPECT_NE(r.err.find("; the pager was not read"), std::string::npos) << r.err;
        EXPECT_EQ(t.clock.runsEntered, 0);
    }
    EXPECT_EQ(t.dir.names(), (std::vector<std::string>{"folder", "pager.eeprom"}));
}

TEST(ImageToolDetails, BackupsGoToTheirFolderAndTheSameImageIsNotSavedTwice) {
    LinkTool t;
    t.putPager(factoryImage());
    ASSERT_EQ(::mkdir(t.dir.path("backups").c_str(), 0755), 0);
    t.dir.writeImage("dealer.eeprom", dealerImage(1));
    const std::string file = t.dir.path("dealer.eeprom"), dir = t.dir.path("backups");
    ToolRun r = t.run({"write", file, "--backup-dir", dir, "/S3"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(t.dir.readImage("backups/dealer.eeprom.before-0123456.eeprom"), factoryImage());

    // The same pager written again, and the backup written back: each saves the pager as it then
    // is, unless that is the newest backup already.
    r = t.run({"write", file, "--backup-dir", dir + "/", "/S3"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const std::string second = dir + "/dealer.eeprom.before-0123456-2.eeprom";
    EXPECT_NE(r.err.find("the pager's image before the write: " + second), std::string::npos) << r.err;
    r = t.run({"write", file, "--backup-dir", dir, "/S3"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("the pager's image before the write is saved already: " + second), std::string::npos)
        << r.err;
    r = t.run({"write", dir + "/dealer.eeprom.before-0123456.eeprom", "--backup-dir", dir, "/S3"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(t.pager(), factoryImage());
    std::vector<std::string> kept;
    for (const std::string& name : t.dir.names()) kept.push_back(name);
    EXPECT_EQ(kept, (std::vector<std::string>{"backups", "dealer.eeprom", "pager.eeprom"}));
    const ToolFolder& d = t.dir;
    EXPECT_TRUE(d.exists("backups/dealer.eeprom.before-0123456-2.eeprom"));
    EXPECT_FALSE(d.exists("backups/dealer.eeprom.before-0123456-3.eeprom"))
        << "the newest held the same bytes";
    EXPECT_FALSE(d.exists("backups/dealer.eeprom.before-0123456.eeprom.before-0123456.eeprom"));

    // A folder that is not there is found out before the pager is touched.
    const int runs = t.clock.runsEntered;
    r = t.run({"write", file, "--backup-dir", t.dir.path("nowhere"), "/S3"});
    EXPECT_EQ(r.code, kExitBadFile);
    EXPECT_NE(r.err.find("--backup-dir " + t.dir.path("nowhere") +
                         ": No such file or directory; the pager was not "
                         "touched"),
              std::string::npos)
        << r.err;
    r = t.run({"series", file, "--slot", "1:A1", "--backup-dir", file});
    EXPECT_EQ(r.code, kExitBadFile);
    EXPECT_NE(r.err.find("is not a folder"), std::string::npos) << r.err;
    EXPECT_EQ(t.clock.runsEntered, runs);
}

TEST(ImageToolDetails, APortSwitchedOffByNoneSaysSo) {
    LinkTool t;
    t.vars["RV417K_LPT3"] = "none";
    const ToolRun r = t.run({"read", "-o", t.dir.path("a.eeprom"), "/P3"});
    EXPECT_EQ(r.code, kExitNoPort);
    EXPECT_NE(r.err.find("LPT3: no port, since RV417K_LPT3=none switches it off; unset RV417K_LPT3 for "
                         "/dev/parport2, or name a device or sim in it"),
              std::string::npos)
        << r.err;
}

}  // namespace
