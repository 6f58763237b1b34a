// restore SERIAL: the image the books say a pager was last given goes back into that pager,
// with its own serial number, and into no other; the attempt is in the books.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/sha256.h"
#include "image_tool/tool_commands.h"
#include "ledger/ledger_world.h"
#include "ledger/run_identity.h"
#include "support/json_value.h"
#include "support/scratch_folder.h"

namespace {

/// A returned pager: a write broke off and left bytes the validity test refuses.
CodeplugImage brokenPager(std::uint32_t serial) {
    CodeplugImage image = factoryPager(serial);
    image[0x8B] = 0x00;
    // The checksum is made right again after the damage, so the image fails on its content and not
    // on a wrong sum.
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

/// What a write gave that pager: the dealer's image with the pager's own bytes.
CodeplugImage givenTo(std::uint32_t serial, std::uint32_t capCode) {
    CodeplugImage image = dealerImage(capCode);
    // Uses the same factoryPager(serial) that the tests put on the cable, which is what lets them
    // compare the restored pager with this image byte for byte.
    takeOverPagerBytes(image, factoryPager(serial));
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

/// The books say the pager was written with the image, as a `write` records it.
void recordWrite(Ledger& books, std::uint32_t serial, const CodeplugImage& image) {
    LedgerAttempt a;
    a.command = "write";
    a.serial = serial;
    // These bytes are what a later restore has to find in the books and write back.
    a.image.assign(image.bytes.begin(), image.bytes.end());
    a.imageFile = "dealer.eeprom";
    a.result = "written";
    a.bench = thisBench("LPT1", "run-0", "test");
    std::string err;
    ASSERT_EQ(books.recordAttempt(a, &err), LedgerResult::ok) << err;
}

/// Every attempt of the books, in the order they were made.
std::vector<LedgerAttempt> allAttempts(Ledger& books) {
    std::vector<LedgerAttempt> all;
    std::string err;
    // A non-fatal check, because GoogleTest's fatal assertions can only be used in functions that
    // return void.
    EXPECT_EQ(books.attempts("", &all, &err), LedgerResult::ok) << err;
    return all;
}

/// The books' last attempt, when there is one.
std::optional<LedgerAttempt> lastAttempt(Ledger& books) {
    std::vector<LedgerAttempt> all = allAttempts(books);
    if (all.empty()) return std::nullopt;
    // Relies on the attempts being listed oldest first.
    return all.back();
}

// Runs restore against the books of one backend and a simulated pager. The world belongs to the
// fixture and the LinkTool to the test, so several runs, each with its own cable and folder if
// wanted, can share the same books.
class RestoreCommand : public testing::TestWithParam<LedgerBackend> {
  protected:
    void SetUp() override {
        std::string skipped;
        if (!world.start(GetParam(), &skipped)) GTEST_SKIP() << skipped;
    }
    // The caller keeps the LinkTool, so it can look at the pager afterwards or change the link and
    // run again on the same one.
    ToolRun restore(LinkTool& t, const std::string& serial, std::vector<std::string> more = {}) {
        // The pager's backup goes into the test's folder, not the current one.
        std::vector<std::string> args{"restore",      serial,          "--ledger", world.where().target,
                                      "--backup-dir", t.dir.path("."), "/S3"};
        args.insert(args.end(), more.begin(), more.end());
        return t.run(args);
    }
    LedgerWorld world;
};

TEST_P(RestoreCommand, WritesBackExactlyTheImageThePagerWasLastGivenAndIntoNoOtherPager) {
    struct Case {
        const char* label;
        CodeplugImage onTheCable;
        std::string serial;
        int code;
        bool restored;       ///< the pager holds its given image afterwards; else it is untouched
        std::string result;  ///< of the attempt in the books; empty: none recorded
        std::string said;
    };
    const Case cases[] = {
        {"the same pager, changed since", factoryPager(1'000'005), "1000005", kExitOk, true, "written",
         "Restored the pager, serial number 1000005, with the image it was last given"},
        {"the same pager, returned with a broken image", brokenPager(1'000'005), "1000005", kExitOk, true,
         "written", "with serial number 1000005 and byte 0xCA from --serial and the ledger's image"},
        {"another pager", factoryPager(1'000'006), "1000005", kExitOtherPager, false, "refused",
         "the pager on the cable has serial number 1000006, not 1000005; restore writes only the pager it "
         "names, and nothing was written"},
        {"another pager with a broken image", brokenPager(1'000'006), "1000005", kExitOtherPager, false,
         "refused", "the pager on the cable has serial number 1000006, not 1000005"},
        {"a pager the books never wrote", factoryPager(1'000'006), "1000006", kExitLedger, false, "",
         "the ledger holds no image written to pager 1000006"},
    };
    // Only pager 1000005 gets a record, which is why the last case, asking for 1000006, ends in a
    // ledger error.
    const CodeplugImage given = givenTo(1'000'005, 500'017);
    recordWrite(world.books(), 1'000'005, given);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The books carry over from case to case, so each run is measured against the count just
        // before it.
        const std::size_t attemptsBefore = allAttempts(world.books()).size();
        LinkTool t;
        t.putPager(c.onTheCable);
        const ToolRun r = restore(t, c.serial, {"--json"});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // The whole image is compared: a refused run must leave even a broken pager exactly as it
        // was put on the cable.
        EXPECT_EQ(t.pager(), c.restored ? given : c.onTheCable);
        JsonValue v;
        std::string why;
        // Refused runs have to print a complete JSON object too, with the exit code and the serial
        // number that was asked for.
        ASSERT_TRUE(parseJson(r.out, &v, &why)) << why << "\n" << r.out;
        EXPECT_EQ(v["exit_code"].number, c.code);
        EXPECT_EQ(v["serial_number"].string, c.serial);
        EXPECT_EQ(v["ledger"].string, world.where().shown);
        // Without an image in the books there is no digest to give. A run refused because of the
        // wrong pager still names the image it would have written.
        if (c.code != kExitLedger) {
            EXPECT_EQ(v["image_sha256"].string, sha256Hex(given.bytes));
        }

        const std::vector<LedgerAttempt> attempts = allAttempts(world.books());
        // A refusal at the cable is recorded, a pager unknown to the books is not. Starting from
        // the one write above, the first four cases add one attempt each and the fifth adds none,
        // so the books end with five.
        ASSERT_EQ(attempts.size(), attemptsBefore + (c.result.empty() ? 0 : 1));
        if (c.result.empty()) continue;
        const LedgerAttempt* last = &attempts.back();
        EXPECT_EQ(last->command, "restore");
        EXPECT_EQ(last->result, c.result);
        EXPECT_EQ(last->bench.port, "LPT1");
        EXPECT_EQ(last->image.empty(), !c.restored) << "the bytes sent, once the write began";
        if (c.restored) {
            EXPECT_EQ(last->image, std::vector<std::uint8_t>(given.bytes.begin(), given.bytes.end()));
        }
    }
}

TEST_P(RestoreCommand, ARestoreThatBrokeOffNamesItselfToTryAgainAndTheBooksKeepTheImage) {
    const CodeplugImage given = givenTo(1'000'005, 500'017);
    recordWrite(world.books(), 1'000'005, given);
    // The link is set to fail during the run, which has to end as a pager that gives no answer.
    LinkTool t("stopack=300");
    t.putPager(brokenPager(1'000'005));
    ToolRun r = restore(t, "1000005");
    ASSERT_EQ(r.code, kExitNoAnswer) << r.err;
    // The printed command names the port although the run gave only /S3, so it goes to the same
    // port again. The newline in the check below makes sure that nothing follows the speed switch.
    const std::string again = "rv417k-image restore 1000005 /P1 /S3";
    EXPECT_NE(r.err.find("to write it again:\n  " + again + "\n"), std::string::npos) << r.err;
    // The optional cannot be empty, since the books already hold the write recorded above. That
    // write's result is "written", so this also fails if the broken run left no attempt of its
    // own.
    EXPECT_NE(lastAttempt(world.books())->result, "written");

    // Takes the fault away but puts no fresh pager on the cable, so the second run works on the
    // same simulated pager as the first.
    t.simulate(1);
    r = restore(t, "1000005");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(t.pager(), given);
    // The restore is now what the pager was last given: the same bytes again.
    PagerRecord record;
    std::string err;
    ASSERT_EQ(world.books().lastRecordOf(1'000'005, &record, &err), LedgerResult::ok) << err;
    // The record now comes from the restore itself and must hold the same bytes, so that a further
    // restore would give the pager the same image.
    EXPECT_EQ(record.image, std::vector<std::uint8_t>(given.bytes.begin(), given.bytes.end()));
}

// Only the tests that need filled books run once per backend; the command line checks below are
// plain tests.
INSTANTIATE_TEST_SUITE_P(Backends, RestoreCommand, testing::ValuesIn(ledgerBackends()),
                         [](const testing::TestParamInfo<LedgerBackend>& info) {
                             return backendName(info.param);
                         });

TEST(RestoreCommandLine, ASerialNumberAndTheBooksAreNeeded) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    // The limits are tested just past their edges: 01000005 has eight digits although its value
    // would fit, and 2097152 is 2 to the power of 21, seven digits long but one above the largest
    // serial number.
    const Case cases[] = {
        {"no serial number", {"restore"}, kExitUsage, "missing argument"},
        {"not a number",
         {"restore", "10000x5"},
         kExitUsage,
         "SERIAL needs a serial number of up to seven digits"},
        {"eight digits", {"restore", "01000005"}, kExitUsage, "SERIAL needs a serial number"},
        {"above the 21 bits", {"restore", "2097152"}, kExitUsage, "at most 2097151"},
        {"no books", {"restore", "1000005", "--no-ledger"}, kExitUsage, "--no-ledger"},
    };
    // Most of these runs name no ledger, so HOME and XDG_DATA_HOME point into a scratch folder,
    // away from the user's own data. The folder is declared first and so is destroyed last, after
    // both variables are done with it.
    ScratchFolder home(ScratchFolder::Place::aside);
    const ScopedVariable homeVariable("HOME", home.path());
    const ScopedVariable data("XDG_DATA_HOME", home.path("data"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LinkTool t;
        // A working pager is on the cable in each case, so a command that got past its arguments
        // would have something to change.
        t.putPager(factoryPager(1'000'005));
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // factoryPager gives the same image for the same serial number, so equality here means
        // that the refused command wrote nothing.
        EXPECT_EQ(t.pager(), factoryPager(1'000'005));
    }
}

}  // namespace
