// verify, and what write makes of the bytes that its read-back compare leaves out: a pager
// that kept its old dealer number must not pass in silence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/log_lines.h"
#include "image_tool/sha256.h"
#include "image_tool/tool_commands.h"

namespace {

/// The dealer's image with a dealer number of its own.
CodeplugImage withDealerNumber(const char* number) {
    CodeplugImage image = dealerImage(424'242);
    // Copies the characters without a terminator; number must be at least kDealerNumberLength
    // characters long.
    for (int i = 0; i < kDealerNumberLength; ++i)
        image[kOffDealerNumber + i] = static_cast<std::uint8_t>(number[i]);
    // The dealer number was changed after dealerImage built the image, so the checksum is worked
    // out again.
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

TEST(PagerVerify, ComparesByNameAndListsThePagersOwnBytesApart) {
    LinkTool t;
    t.putPager(factoryImage());
    t.dir.writeImage("dealer.eeprom", withDealerNumber("ACME001"));
    const std::string file = t.dir.path("dealer.eeprom");
    ASSERT_EQ(t.run({"write", file, "/S3"}).code, kExitOk);

    ToolRun r = t.run({"verify", file, "/S3"});
    // The serial numbers differ, yet the result is success: bytes that belong to the pager do not
    // count as differences.
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
    EXPECT_NE(r.out.find("The pager, serial number 0123456, holds the settings of " + file + ".\n"),
              std::string::npos)
        << r.out;
    // The file's serial number and byte 0xCA are the default image's; the pager kept its own.
    const std::size_t owned =
        r.out.find("The pager's own bytes, which a write keeps as the pager has them:\n");
    // The searches below start from this heading, so the rows must stand in the part for the
    // pager's own bytes and not among differing settings.
    ASSERT_NE(owned, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nserial_number  0000000", owned), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\npager_owned    00 ", owned), std::string::npos) << r.out;

    t.dir.writeImage("other.eeprom", dealerImage(7));
    r = t.run({"verify", t.dir.path("other.eeprom"), "/S3", "-l", t.dir.path("log.csv")});
    EXPECT_EQ(r.code, kExitDiffers);
    // The pager holds address 424242 and dealer number ACME001 from the write above; the file has
    // 7 and 0000000. Those are the two settings.
    EXPECT_NE(r.out.find("differs from " + t.dir.path("other.eeprom") + " in 2 settings:\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nmap1.a1.address  0000007 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ndealer_number    \"0000000\""), std::string::npos) << r.out;
    // The leading newline looks for a row of its own.
    EXPECT_EQ(r.out.find("\nchecksum"), std::string::npos) << "the checksum follows the rest";
    // The hash is that of the file's image, not of the pager's. The list of names is quoted since
    // it holds a comma.
    EXPECT_EQ(logFields(t.dir.readText("log.csv")),
              (std::vector<std::string>{"1,0123456,,," + t.dir.path("other.eeprom") + "," +
                                        sha256Hex(dealerImage(7).bytes) +
                                        ",,differs,,\"map1.a1.address, dealer_number\""}));

    EXPECT_EQ(t.run({"verify", t.dir.path("missing.eeprom")}).code, kExitBadFile);
    LinkTool silent("noanswer");
    // The file is a good one and still exists in the first tool's folder, so the exit code can
    // come only from the pager's silence.
    EXPECT_EQ(silent.run({"verify", file}).code, kExitNoAnswer);
}

TEST(PagerVerify, APagerThatKeptItsOldDealerNumberIsWarnedOfByWriteAndFailsVerify) {
    LinkTool t("keeptail");
    t.putPager(factoryImage());
    t.dir.writeImage("dealer.eeprom", withDealerNumber("ACME001"));
    const std::string file = t.dir.path("dealer.eeprom");
    // The warnings checked below must come through in spite of -q.
    ToolRun r = t.run({"write", file, "/S3", "-q"});
    EXPECT_EQ(r.code, kExitOk) << "bytes 0x00..0xEE decide, as the screen program's write does";
    EXPECT_NE(
        r.err.find("rv417k-image: warning: the pager holds another dealer_number than was written (written "
                   "\"ACME001\", read back \"D417001\")"),
        std::string::npos)
        << r.err;
    // This setting also lies beyond byte 0xEE, or the write would have failed its compare.
    EXPECT_NE(r.err.find("warning: the pager holds another map3.area"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("serial_number"), std::string::npos) << "the pager's own, as written";

    r = t.run({"verify", file, "/S3"});
    // The pager that write accepted fails here, since verify compares the settings by name,
    // including those outside write's own compare.
    EXPECT_EQ(r.code, kExitDiffers);
    const std::size_t line = r.out.find("\ndealer_number  \"ACME001\"  ");
    ASSERT_NE(line, std::string::npos) << r.out;
    // The search starts at line + 1 to pass the newline that the match itself begins with. The
    // nine characters before the row's end are the pager's value: seven characters and two quotes.
    EXPECT_EQ(r.out.substr(r.out.find('\n', line + 1) - 9, 9), "\"D417001\"") << r.out;

    // A pager that takes it all gives no warning.
    LinkTool good;
    good.putPager(factoryImage());
    good.dir.writeImage("dealer.eeprom", withDealerNumber("ACME001"));
    r = good.run({"write", good.dir.path("dealer.eeprom"), "/S3"});
    EXPECT_EQ(r.code, kExitOk);
    // Looks for the bare word, so a warning about another setting would fail the test too.
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

}  // namespace
