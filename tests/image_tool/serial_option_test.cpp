// write --force --serial N: the serial number goes into a pager whose own image fails the
// tests, and the tool says so when a pager's own image passes and keeps its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "support/json_value.h"

namespace {

/// A pager left by a write that broke off: its image fails the validity test.
CodeplugImage brokenPager(std::uint32_t serial) {
    // Starts from a factory image with the given serial number, so the number can still be read
    // from the broken pager.
    CodeplugImage image = factoryPager(serial);
    image[0x8B] = 0x00;
    // Computed after the byte is changed, so that the stored checksum goes with the altered
    // contents; in the other order the image would carry a stale one.
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

// Matched as a whole, newline included. 0123456 is the serial 123456 padded to seven digits, so
// the pagers below have to be built with that number.
constexpr const char* kNotUsed =
    "rv417k-image: --serial was not used: the pager's own image passes the tests, so it keeps its serial "
    "number 0123456\n";

TEST(SerialOption, SaysWhenThePagerKeepsItsOwnSerialNumber) {
    static const struct {
        const char* label;
        bool brokenPager;
        std::vector<std::string> options;
        std::uint32_t serialAfter;
        bool note;
    } kCases[] = {
        {"a pager that passes keeps its own", false, {"--force", "--serial", "42"}, 123456, true},
        {"under -v too", false, {"--force", "--serial", "42", "-v"}, 123456, true},
        {"not under -q", false, {"--force", "--serial", "42", "-q"}, 123456, false},
        {"a broken pager takes it", true, {"--force", "--serial", "42"}, 42, false},
        {"without --serial there is nothing to say", false, {"--force"}, 123456, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        LinkTool t;
        // Both kinds of pager begin with serial 123456, so the number read back tells whether 42
        // replaced it.
        t.putPager(c.brokenPager ? brokenPager(123456) : factoryPager(123456));
        t.dir.writeImage("dealer.eeprom", dealerImage());
        std::vector<std::string> args{"write", t.dir.path("dealer.eeprom"), "/S3"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = t.run(args);
        ASSERT_EQ(r.code, kExitOk) << r.err;
        EXPECT_EQ(readSerialNumber(t.pager()), c.serialAfter);
        EXPECT_EQ(r.err.find(kNotUsed) != std::string::npos, c.note) << r.err;
        // Both searches give the same position when the text is there once, and both give npos
        // when it is absent, so the check holds for the silent cases too; a second copy would make
        // them differ.
        EXPECT_EQ(r.err.find("--serial was not used"), r.err.rfind("--serial was not used")) << "said once";
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST(SerialOption, JsonSaysWhetherTheSerialNumberWasUsed) {
    static const struct {
        const char* label;
        bool brokenPager;
        std::vector<std::string> options;
        int used;  ///< -1: no serial_used key
    } kCases[] = {
        {"a pager that passes", false, {"--force", "--serial", "42"}, 0},
        {"a broken pager", true, {"--force", "--serial", "42"}, 1},
        {"without --serial", false, {"--force"}, -1},
        {"a pager that does not answer", false, {"--force", "--serial", "42", "/P2"}, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        LinkTool t;
        t.putPager(c.brokenPager ? brokenPager(123456) : factoryPager(123456));
        // Set up in each case, but only the last one names /P2 and so reaches the port that does
        // not answer.
        t.simulate(2, "noanswer");
        t.dir.writeImage("dealer.eeprom", dealerImage());
        std::vector<std::string> args{"write", t.dir.path("dealer.eeprom"), "--json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The exit code is left unchecked because the silent port cannot give a success; the JSON
        // has to parse either way.
        const ToolRun r = t.run(args);
        JsonValue json;
        std::string why;
        ASSERT_TRUE(parseJson(r.out, &json, &why)) << why << "\n" << r.out;
        EXPECT_TRUE(json.has("serial_used")) << "null when it does not apply";
        // The key itself is required in each case: 0 and 1 expect a boolean, -1 expects null.
        EXPECT_EQ(json["serial_used"].kind != JsonValue::Kind::null, c.used >= 0) << r.out;
        if (c.used >= 0) {
            EXPECT_EQ(json["serial_used"].kind, JsonValue::Kind::boolean);
            EXPECT_EQ(json["serial_used"].boolean, c.used == 1);
        }
    }
}

}  // namespace
