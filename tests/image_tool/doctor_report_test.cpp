// Doctor's two drawings of one report: the text lines a wrapped finding up under its first
// word, --json gives it as one line, a fix is a finding of its own there and one of "fixes",
// and the rest of a port (address, test read) and the note of a machine without ports.

#include "image_tool/doctor_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/json_value.h"

namespace {

// A port that is present and has an address but no test read, so the tests need to give just what
// they vary. It is not usable by default; a test that needs it otherwise changes the returned
// copy.
PortReport portWith(std::vector<Finding> findings) {
    return PortReport{.port = "LPT1",
                      .present = true,
                      .name = "/dev/parport0",
                      .address = "0x0378",
                      .usable = false,
                      .findings = std::move(findings),
                      .testRead = std::nullopt};
}

std::string textOf(const std::vector<PortReport>& reports) {
    std::ostringstream out;
    printDoctorText(out, reports);
    return out.str();
}

// writeDoctorJson() writes members into an object that is already open, so the caller supplies the
// braces. The result is parsed back, which lets the tests compare values and not the spacing or
// escaping of the text.
JsonValue jsonOf(const std::vector<PortReport>& reports) {
    JsonWriter j;
    j.beginObject();
    writeDoctorJson(j, reports);
    j.endObject();
    JsonValue v;
    std::string err;
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns one. After a failure the caller still gets a value to look at,
    // and the test is already marked as failed.
    EXPECT_TRUE(parseJson(j.text(), &v, &err)) << err << j.text();
    return v;
}

// Each case draws the same finding both ways. Continuation lines are indented by the four blanks
// of the port plus the topic and its ": ", so ten blanks under "note" and nine under "fix". In
// JSON each line break becomes a single blank.
TEST(DoctorReport, AWrappedTextLinesUpUnderItsFirstWordAndIsOneLineInJson) {
    using Topics = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* label;
        // Topic, text and fix in that order. An empty fix means that there is none, and neither
        // drawing may then show one.
        Finding finding;
        std::string text;  ///< the lines below the port's own
        Topics json;       ///< its findings in --json
        std::vector<std::string> fixes;
    } cases[] = {
        {"one line, nothing to mend",
         {"line 5 (to the pager)", "free, named GPIO5", ""},
         "    line 5 (to the pager): free, named GPIO5\n",
         {{"line 5 (to the pager)", "free, named GPIO5"}},
         {}},
        {"a note over two lines",
         {"note", "another driver is registered\nso the claim is shared", ""},
         "    note: another driver is registered\n          so the claim is shared\n",
         {{"note", "another driver is registered so the claim is shared"}},
         {}},
        {"a fix over three lines",
         {"access", "this user may not open it (Permission denied)", "the chip belongs\nto root\nalone"},
         "    access: this user may not open it (Permission denied)\n"
         "    fix: the chip belongs\n"
         "         to root\n"
         "         alone\n",
         {{"access", "this user may not open it (Permission denied)"},
          {"fix", "the chip belongs to root alone"}},
         {"the chip belongs to root alone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<PortReport> reports{portWith({c.finding})};
        // The port's own line is the same in all cases because portWith() fixes the name and
        // address.
        EXPECT_EQ(textOf(reports), "LPT1: /dev/parport0, address 0x0378\n" + c.text);
        // Copied and not bound to a reference, because the document that jsonOf() returns is a
        // temporary that ends with this statement.
        const JsonValue port = jsonOf(reports)["ports"][0];
        Topics found;
        for (const JsonValue& f : port["findings"].items)
            found.emplace_back(f["topic"].string, f["text"].string);
        EXPECT_EQ(found, c.json);
        std::vector<std::string> fixes;
        for (const JsonValue& f : port["fixes"].items) fixes.push_back(f.string);
        EXPECT_EQ(fixes, c.fixes);
    }
}

// The finding without a fix stands between two that have one, so the test would notice fixes
// collected at the end or attached to the wrong finding.
TEST(DoctorReport, FixesComeInTheOrderOfTheirFindings) {
    const std::vector<PortReport> reports{portWith(
        {{"device", "one", "first fix"}, {"access", "two", ""}, {"test read", "three", "second fix"}})};
    EXPECT_EQ(
        textOf(reports),
        "LPT1: /dev/parport0, address 0x0378\n"
        "    device: one\n    fix: first fix\n    access: two\n    test read: three\n    fix: second fix\n");
    const JsonValue port = jsonOf(reports)["ports"][0];
    // Stops the test before the two index accesses below if a fix is missing.
    ASSERT_EQ(port["fixes"].items.size(), 2u);
    EXPECT_EQ(port["fixes"][0].string, "first fix");
    EXPECT_EQ(port["fixes"][1].string, "second fix");
    // Three findings and two fixes make five entries: device, fix, access, test read, fix. That
    // puts "test read" at index 3.
    ASSERT_EQ(port["findings"].items.size(), 5u);
    EXPECT_EQ(port["findings"][3]["topic"].string, "test read");
}

// An empty address and a missing test read must come out as null in JSON, not as an empty string
// or object. A test read that got no answer is a third state: the object is there, with answered
// false and a null serial number.
TEST(DoctorReport, AddressAndTestReadAreNullWhereThereAreNone) {
    const struct {
        const char* label;
        std::string address;
        std::optional<TestRead> read;
        std::string firstLine;
        bool addressNull, readNull;
        bool answered;
        bool hasSerial;
    } cases[] = {
        {"a port without an address", "", std::nullopt, "LPT1: /dev/parport0\n", true, true, false, false},
        {"a pager that answered", "0x0378", TestRead{true, "0123456"},
         "LPT1: /dev/parport0, address 0x0378\n", false, false, true, true},
        {"a pager that did not answer", "0x0278", TestRead{false, ""},
         "LPT1: /dev/parport0, address 0x0278\n", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Without findings the text is the port's first line alone, so the comparison also shows
        // that the test read itself adds no line to the text.
        PortReport r = portWith({});
        r.address = c.address;
        r.usable = true;
        r.testRead = c.read;
        EXPECT_EQ(textOf({r}), c.firstLine);
        const JsonValue port = jsonOf({r})["ports"][0];
        EXPECT_EQ(port["address"].kind == JsonValue::Kind::null, c.addressNull);
        // A null has no string to compare, so the text of the address is checked for the other
        // cases.
        if (!c.addressNull) {
            EXPECT_EQ(port["address"].string, c.address);
        }
        EXPECT_EQ(port["test_read"].kind == JsonValue::Kind::null, c.readNull);
        // For the port without a test read this looks up a key in a null value and expects the
        // result to read as false.
        EXPECT_EQ(port["test_read"]["answered"].boolean, c.answered);
        // The key belongs to every test_read object, answered or not, and is missing where
        // test_read is null.
        EXPECT_EQ(port["test_read"].has("serial_number"), !c.readNull) << "null when it did not answer";
        // A null serial number and an absent key both count as null here; the check above is what
        // tells them apart.
        EXPECT_EQ(port["test_read"]["serial_number"].kind != JsonValue::Kind::null, c.hasSerial);
        if (c.hasSerial) {
            EXPECT_EQ(port["test_read"]["serial_number"].string, "0123456");
        }
    }
}

TEST(DoctorReport, TheNoteOfAMachineWithoutPortsFollowsOnlyWhenNoneIsPresent) {
    // Port and name are all that is set. The test depends on present being false in a default
    // PortReport.
    PortReport absent;
    absent.port = "LPT2";
    absent.name = "no port: RV417K_LPT2=none switches it off";
    const std::string absentLine = "LPT2: no port: RV417K_LPT2=none switches it off\n";
    // With no port present, the note follows the last port's line directly.
    EXPECT_EQ(textOf({absent}), absentLine + std::string(kNoPortsNote));
    // One present port is enough to suppress the note, even though an absent port is listed after
    // it.
    EXPECT_EQ(textOf({portWith({}), absent}), "LPT1: /dev/parport0, address 0x0378\n" + absentLine);
}

}  // namespace
