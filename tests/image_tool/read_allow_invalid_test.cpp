// read --allow-invalid: a pager whose image fails the tests is saved as it came, with an exit
// code of its own, so that its serial number can be read; a pager that did not answer stays
// exit 3 with nothing saved.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/log_lines.h"
#include "image_tool/sha256.h"
#include "image_tool/tool_commands.h"
#include "support/json_value.h"

namespace {

/// A returned pager: a write broke off and left bytes the validity test refuses.
CodeplugImage brokenPager(std::uint32_t serial) {
    CodeplugImage image = factoryPager(serial);
    image[0x8B] = 0x00;
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

/// One whose checksum no longer fits its bytes.
CodeplugImage wrongChecksum(std::uint32_t serial) {
    CodeplugImage image = factoryPager(serial);
    image[kOffChecksum] = static_cast<std::uint8_t>(image[kOffChecksum] ^ 0x5A);
    return image;
}

TEST(ReadAllowInvalid, SavesWhatABrokenPagerSentAndOnlyThat) {
    struct Case {
        const char* label;
        CodeplugImage pager;
        std::string fault;
        bool allowInvalid;
        int code;
        bool saved;
        std::string said;  ///< on the error stream
    };
    const Case cases[] = {
        {"a broken image, plain read", brokenPager(1'000'005), "", false, kExitNoAnswer, false,
         "read --allow-invalid -o FILE saves what the pager sent, so that its serial number can be read"},
        {"a broken image, --allow-invalid", brokenPager(1'000'005), "", true, kExitInvalidImage, true,
         "fails the validity test or the checksum; saved as it came into "},
        {"a wrong checksum, --allow-invalid", wrongChecksum(1'000'005), "", true, kExitInvalidImage, true,
         "Checksum       WRONG"},
        {"a good image, --allow-invalid", factoryPager(1'000'005), "", true, kExitOk, true,
         "Read the pager, serial number 1000005, into "},
        {"no answer, --allow-invalid", brokenPager(1'000'005), "noanswer", true, kExitNoAnswer, false,
         "read failed"},
        {"a pager that does not wake", brokenPager(1'000'005), "nowake", true, kExitNoAnswer, false,
         "read failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LinkTool t(c.fault);
        t.putPager(c.pager);
        std::vector<std::string> args{"read", "-o", t.dir.path("got.eeprom"), "/S3"};
        if (c.allowInvalid) args.insert(args.begin() + 1, "--allow-invalid");
        const ToolRun r = t.run(args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        if (c.code == kExitInvalidImage) {
            EXPECT_NE(r.err.find("got.eeprom: serial number 1000005 (see that the pager's label says so)"),
                      std::string::npos)
                << r.err;
        }
        ASSERT_EQ(t.dir.exists("got.eeprom"), c.saved);
        if (c.saved) {
            EXPECT_EQ(t.dir.readImage("got.eeprom"), c.pager) << "the bytes as the pager sent them";
        }
        EXPECT_EQ(t.pager(), c.pager) << "a read changes nothing";
        // Nothing is left behind but the pager and what was saved.
        EXPECT_EQ(t.dir.names().size(), c.saved ? 2u : 1u);
    }
}

TEST(ReadAllowInvalid, JsonAndTheLogSayInvalidWithTheSerialNumberAndTheHashOfWhatCame) {
    LinkTool t;
    const CodeplugImage broken = brokenPager(1'000'005);
    t.putPager(broken);
    const std::string out = t.dir.path("got.eeprom"), log = t.dir.path("log.csv");
    const ToolRun r =
        t.run({"read", "--allow-invalid", "--json", "-o", out, "-l", log, "--retries", "1", "/S3"});
    ASSERT_EQ(r.code, kExitInvalidImage) << r.err;
    JsonValue v;
    std::string why;
    ASSERT_TRUE(parseJson(r.out, &v, &why)) << why << "\n" << r.out;
    EXPECT_EQ(v["result"].string, "invalid");
    EXPECT_EQ(v["serial_number"].string, "1000005");
    EXPECT_EQ(v["image_sha256"].string, sha256Hex(broken.bytes));
    EXPECT_EQ(v["exit_code"].number, kExitInvalidImage);
    EXPECT_NE(v["reason"].string.find("failed the validity test"), std::string::npos) << v["reason"].string;
    // A refused image may be a bit the cable lost, so --retries reads again; the last one is saved.
    EXPECT_EQ(v["attempts"].number, 2);
    const std::vector<std::string> rows = logFields(t.dir.readText("log.csv"));
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].starts_with(std::to_string(i + 1) + ",1000005,,," + out + "," +
                                        sha256Hex(broken.bytes) + ",,invalid,"))
            << rows[i];
}

TEST(ReadAllowInvalid, NeedsAFileToSaveTo) {
    LinkTool t;
    t.putPager(brokenPager(1'000'005));
    const ToolRun r = t.run({"read", "--allow-invalid", "/S3"});
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_NE(r.err.find("-o FILE is missing"), std::string::npos) << r.err;
    EXPECT_EQ(t.dir.names(), std::vector<std::string>{"pager.eeprom"});
    EXPECT_EQ(t.run({"write", "--allow-invalid", t.dir.path("pager.eeprom")}).code, kExitUsage)
        << "a write never takes an image the tests refuse";
}

}  // namespace
