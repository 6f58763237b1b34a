// report: one row per pager of the books, of one order or of all, its problems marked, as a
// table, CSV or JSON.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_tool/batch_log.h"
#include "image_tool/link_tool.h"
#include "image_tool/sha256.h"
#include "image_tool/tool_commands.h"
#include "ledger/ledger_world.h"
#include "support/json_value.h"

namespace {

// Runs the report command against books filled by the fixture, once for each ledger backend, and
// checks its exit code, standard output and messages. pager() takes one pager through hand-out,
// settlement and recorded attempt and keeps its image; report() then runs the command with
// --ledger pointing at the same world. One test follows the rows through JSON, CSV and the table,
// the other covers runs that end in an error. SetUp has to start the world before either helper
// can be used.
class ReportCommand : public testing::TestWithParam<LedgerBackend> {
  protected:
    void SetUp() override {
        std::string skipped;
        // A backend that cannot start here skips the test with its reason: after a skip in SetUp,
        // GoogleTest does not run the test body.
        if (!world.start(GetParam(), &skipped)) GTEST_SKIP() << skipped;
    }
    /// A pager of the order handed its cap code and settled so; written ones are recorded with
    /// the image they got.
    void pager(const OrderState& order, std::uint32_t serial, Settlement how, bool again = false) {
        HandOutRequest request = world.requestFor(serial, order);
        request.again = again;
        HandOut h;
        std::string err;
        // A fatal assertion leaves only this helper, not the test that called it, so one failed
        // step here can bring further failures in the caller.
        ASSERT_EQ(world.books().handOut(order.id, request, &h, &err), LedgerResult::ok) << err;
        ASSERT_EQ(world.books().settle(h.id, how, &err), LedgerResult::ok) << err;
        CodeplugImage image = dealerImage(codeOf(h));
        writeSerialNumber(image, serial);
        // Computed after the serial number is in place, since that write changes the bytes the
        // checksum is made from.
        image[kOffChecksum] = ImageChecksum(image);
        // Keyed by serial number, so a second call for the same pager replaces the image of the
        // first.
        images[serial] = image;
        LedgerAttempt a;
        a.command = "series";
        a.handOutId = h.id;
        a.orderId = order.id;
        a.serial = serial;
        // Only a written pager gets image bytes in the books; for a failed one the attempt's image
        // stays empty.
        if (how == Settlement::written) a.image.assign(image.bytes.begin(), image.bytes.end());
        a.result = how == Settlement::written ? "written" : "failed";
        a.bench = world.bench_;
        ASSERT_EQ(world.books().recordAttempt(a, &err), LedgerResult::ok) << err;
    }
    ToolRun report(std::vector<std::string> more = {}) {
        std::vector<std::string> args{"report", "--ledger", world.where().target};
        args.insert(args.end(), more.begin(), more.end());
        return runTool(args);
    }
    LedgerWorld world;
    std::map<std::uint32_t, CodeplugImage> images;
};

TEST_P(ReportCommand, GivesEveryPagerOfTheOrderWithItsProblemsInEachForm) {
    // The number is where the order's cap codes start: its first pager is expected below with
    // 0500000, and the clinic's first with 0700000.
    const OrderState ward = world.steppedOrder("ward 7", 500'000);
    pager(ward, 1'000'005, Settlement::written);
    pager(ward, 1'000'006, Settlement::failed);
    pager(ward, 1'000'007, Settlement::written);
    // The same serial number handed out once more. Four calls for this order therefore make three
    // rows, and this pager's row carries programmed_twice.
    pager(ward, 1'000'007, Settlement::written, true);
    const OrderState other = world.steppedOrder("clinic", 700'000);
    pager(other, 2'000'001, Settlement::written);

    ToolRun r = report({"--order", "ward 7", "--json"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    JsonValue v;
    std::string why;
    ASSERT_TRUE(parseJson(r.out, &v, &why)) << why << "\n" << r.out;
    EXPECT_EQ(v["ledger"].string, world.where().shown);
    EXPECT_EQ(v["order"].string, "ward 7");
    std::map<std::string, const JsonValue*> bySerial;
    // The map holds pointers into v, so v must stay alive and unchanged while they are used.
    for (const JsonValue& p : v["pagers"].items) bySerial[p["serial_number"].string] = &p;
    ASSERT_EQ(bySerial.size(), 3u) << r.out;
    EXPECT_EQ((*bySerial["1000005"])["cap_codes"]["1:A1"].string, "0500000");
    EXPECT_EQ((*bySerial["1000005"])["image_sha256"].string, sha256Hex(images[1'000'005].bytes));
    EXPECT_EQ((*bySerial["1000005"])["problems"].items.size(), 0u);
    EXPECT_EQ((*bySerial["1000006"])["problems"][0].string, "write_failed");
    EXPECT_EQ((*bySerial["1000007"])["problems"][0].string, "programmed_twice");
    // 1000006 failed and 1000007 was programmed twice, which makes 2; 1000005 has no problem and
    // the clinic's pager is outside the order.
    EXPECT_EQ(v["pagers_with_problems"].number, 2);

    r = report({"--csv"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(r.out.starts_with("serial_number,map1.a1.address,title.text,")) << r.out;
    // The leading newline ties the match to the start of a row: serial number first, then the cap
    // code in seven digits.
    EXPECT_NE(r.out.find("\n2000001,0700000,"), std::string::npos) << "every order: " << r.out;
    // The ledger is named on the error stream, which leaves standard output as pure CSV from its
    // first byte.
    EXPECT_NE(r.err.find("Ledger: " + world.where().shown), std::string::npos) << r.err;

    r = report({"--order", "clinic"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(r.out.starts_with("Serial ")) << r.out;
    EXPECT_NE(r.out.find("2000001  clinic"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("1000005"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("1 pager, 0 with problems"), std::string::npos) << r.err;
}

TEST_P(ReportCommand, AnOrderTheBooksDoNotHoldIsNamed) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    const Case cases[] = {
        {"no such order", {"--order", "ward 9"}, kExitLedger, "no order ward 9"},
        {"two forms at once", {"--csv", "--json"}, kExitUsage, "--csv and --json both want standard output"},
        {"no books", {"--no-ledger"}, kExitUsage, "--no-ledger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolRun r = report(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

// The name function puts the backend's name into each test's name; GoogleTest needs these names
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ReportCommand, testing::ValuesIn(ledgerBackends()),
                         [](const testing::TestParamInfo<LedgerBackend>& info) {
                             return backendName(info.param);
                         });

}  // namespace
