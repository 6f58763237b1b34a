// rv417k-image ledger: its subcommands on a ledger of the test's own (XDG_DATA_HOME and
// RV417K_LEDGER in a scratch folder), what each says, and their exit codes.

#include <gtest/gtest.h>

#include "image_tool/ledger_import.h"
#include "image_tool/sha256.h"
#include "image_tool/tool_commands.h"
#include "image_tool/tool_run.h"
#include "ledger/ledger_world.h"
#include "support/scratch_folder.h"

namespace {

// Runs the ledger subcommands in this process and checks what they print, their exit codes and
// what they leave in the books. SetUp starts a scratch ledger and points RV417K_LEDGER at it, so
// runTool and the direct calls through world_.books() work on the same data: a test can prepare a
// state directly and look at it through a command, or the other way round. Within a test the steps
// build on each other, as orders, hand-outs and imported codes stay in the ledger until the
// fixture ends.
class LedgerCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string skipped;
        // The expected texts speak of SQLite and treat the target as a file path, so they depend
        // on the first backend being that one. A failure here also keeps the test body from
        // running.
        ASSERT_TRUE(world_.start(ledgerBackends()[0], &skipped)) << skipped;
        // This has to follow start(), which settles where the ledger is; that is also why the
        // variable is held by pointer.
        named_ = std::make_unique<ScopedVariable>("RV417K_LEDGER", world_.where().target);
    }
    LedgerWorld world_;
    // Declared after world_ and so destroyed before it: the variable no longer names the ledger
    // when the ledger goes away.
    std::unique_ptr<ScopedVariable> named_;
};

TEST_F(LedgerCommand, SaysWhatItDoesAndRefusesWhatItCannot) {
    const std::string file = world_.where().target;
    // The rows run in order on one ledger, with init first. --ledger wins over the variable, as
    // the row with ".other" shows. The row ending in /x.sqlite uses the ledger file as if it were
    // a folder, which makes opening fail.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string says;  ///< in the output or the error stream
    } kRuns[] = {
        {{"ledger", "init"}, kExitOk, "Ledger: SQLite " + file + "\nThe schema is ready (version 1)"},
        {{"ledger", "status"}, kExitOk, "Ledger: SQLite " + file + "\nNo hand-out is open"},
        {{"ledger", "status", "--ledger", file + ".other"}, kExitOk, "Ledger: SQLite " + file + ".other\n"},
        {{"ledger"}, kExitUsage, "missing subcommand"},
        {{"ledger", "release"}, kExitUsage, "missing argument"},
        {{"ledger", "release", "12x"}, kExitUsage, "ID must be the number of a hand-out"},
        {{"ledger", "release", "7"}, kExitLedger, "the ledger holds no hand-out 7"},
        {{"ledger", "export"}, kExitUsage, "--csv"},
        {{"ledger", "import", "missing.csv"}, kExitBadFile, "missing.csv"},
        {{"ledger", "init", "--ledger", ""}, kExitUsage, "--ledger is empty"},
        {{"ledger", "init", "--ledger", "postgresql://bench:s3cret@db/books"}, kExitUsage, "~/.pgpass"},
        {{"ledger", "status", "--ledger", "host=db password=s3cret"}, kExitUsage, "~/.pgpass"},
        {{"ledger", "status", "--ledger", file + "/x.sqlite"}, kExitLedger, "not a folder"},
    };
    for (const auto& r : kRuns) {
        const ToolRun run = runTool(r.args);
        const std::string shown = run.out + run.err;
        EXPECT_EQ(run.code, r.code) << r.args.back() << "\n" << shown;
        EXPECT_NE(shown.find(r.says), std::string::npos) << r.args.back() << "\n" << shown;
        // Checked for each row, though it matters for the two that carry a password: the refusal
        // must not repeat it.
        EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
    }
}

TEST_F(LedgerCommand, StatusShowsARunThatEndedWithoutAWordUntilReleased) {
    const OrderState order = world_.steppedOrder("ward-7", 500018);
    HandOutRequest killed = world_.requestFor(1000005, order);
    // The bench stands for a run that is no longer alive, which lets status tell this hand-out
    // from one still being worked on.
    killed.bench = world_.deadBench("LPT2");
    HandOut h;
    std::string err;
    // Handed out directly in the books, so no command follows that would settle it and it stays
    // open.
    ASSERT_EQ(world_.books().handOut(order.id, killed, &h, &err), LedgerResult::ok) << err;
    const std::string id = std::to_string(h.id);
    ToolRun status = runTool({"ledger", "status"});
    EXPECT_EQ(status.code, kExitOk);
    // The later entries are spelled out as std::string because a braced list in a range-for needs
    // one type throughout. The code 500018 is shown padded to seven digits.
    for (const std::string& said :
         {"  " + id + "  order ward-7, pager 1000005, 1:A1=0500018", std::string("LPT2"),
          std::string("its run ended without a word"), std::string("ledger release ID")}) {
        EXPECT_NE(status.out.find(said), std::string::npos) << said << " in:\n" << status.out;
    }
    const ToolRun release = runTool({"ledger", "release", id, "--give-back"});
    EXPECT_EQ(release.code, kExitOk) << release.err;
    EXPECT_NE(release.out.find("given back"), std::string::npos) << release.out;
    EXPECT_NE(runTool({"ledger", "status"}).out.find("No hand-out is open"), std::string::npos);
    EXPECT_EQ(runTool({"ledger", "release", id}).code, kExitLedger) << "settled already";
    // Another pager gets the very code the first one had, so --give-back returned it to the order
    // and did not use it up.
    EXPECT_EQ(codeOf(world_.handOut(order, 1000006)), 500018u) << "given back to the order";
}

TEST_F(LedgerCommand, ImportTakesTheIssuedCodesOfLogsOfBothVersionsOnce) {
    ToolFolder folder;
    // The older log layout has no slot column; its codes are booked under 1:A1 all the same.
    folder.writeText("first.csv",
                     "time,serial number,cap code,result\n"
                     "2026-04-01T08:00:00+00:00,1000001,0500000,written\n"
                     "2026-04-01T08:01:00+00:00,1000002,0500001,failed\n");
    folder.writeText(
        "now.csv",
        "time,run_id,attempt,serial_number,slot,cap_code,image_file,image_sha256,backup_file,result,"
        "stage,reason,tool_version\n"
        "2026-05-01T09:14:03+00:00,r1,1,1000003,1:A1,0500002,base.bin,,,written,,,1.0\n"
        "2026-05-01T09:15:03+00:00,r1,1,1000004,1:A1,0500003,base.bin,,,interrupted,,,1.0\n");
    // A row counts as issued when its result is written or interrupted, not when it is failed:
    // that gives 1 for first.csv and 2 for now.csv. The repeated import finds both codes in the
    // books and adds nothing.
    const struct {
        const char* log;
        const char* says;
    } kImports[] = {
        {"first.csv", "1 issued cap code imported into order imported logs 1:A1; 0 in the books already"},
        {"now.csv", "2 issued cap codes imported into order imported logs 1:A1; 0 in the books already"},
        {"now.csv", "0 issued cap codes imported into order imported logs 1:A1; 2 in the books already"},
    };
    for (const auto& i : kImports) {
        const ToolRun run = runTool({"ledger", "import", folder.path(i.log)});
        EXPECT_EQ(run.code, kExitOk) << run.err;
        EXPECT_NE(run.out.find(i.says), std::string::npos) << run.out;
    }
    // The books refuse the imported codes to any other pager.
    const OrderState order = world_.steppedOrder("ward-8", 500000);
    // The first code of ward-8 is 500000, which first.csv gives to pager 1000001, so the refusal
    // names that pager and the order the import made.
    const std::string why = world_.refusedHandOut(order, world_.requestFor(1000009, order));
    EXPECT_NE(why.find("pager 1000001 in order imported logs 1:A1"), std::string::npos) << why;
}

TEST_F(LedgerCommand, AResumedLogFillsThePositionsOfItsSeriesOrder) {
    ToolFolder folder;
    folder.writeText("day.csv",
                     "time,serial number,cap code,result\n"
                     "2026-04-01T08:00:00+00:00,1000001,0500000,written\n"
                     "2026-04-01T08:01:00+00:00,1000002,0500002,written\n"
                     "2026-04-01T08:02:00+00:00,1000003,0500003,written\n"
                     "2026-04-01T08:03:00+00:00,1000004,0400000,written\n");
    // In steps of 2 from 500000 the order has 500000, 500002, 500004 and so on. The first two rows
    // of the log fill two positions; 500003 falls between steps and 400000 lies before the start.
    const OrderState order = world_.steppedOrder("acme", 500000, 2);
    LogImport import;
    std::string err;
    ASSERT_EQ(importLog(world_.books(), folder.path("day.csv"), order.id, &import, &err), LedgerResult::ok)
        << err;
    EXPECT_EQ(import.added, 4);
    // 0500003 and 0400000 are not steps of the order: they went to the log's own.
    EXPECT_EQ(import.order, "imported logs 1:A1");
    OrderState now;
    ASSERT_EQ(world_.books().orderState(order.id, &now, &err), LedgerResult::ok) << err;
    EXPECT_EQ(now.programmed, 2);
    // The next free step after 500002.
    EXPECT_EQ(codeOf(world_.handOut(order, 1000005)), 500004u) << "the series carries on after its log";
    // Pager 1000002 has its code through the log, so the order refuses it a second one and points
    // to --again.
    EXPECT_NE(world_.refusedHandOut(order, world_.requestFor(1000002, order)).find("--again"),
              std::string::npos);
    ASSERT_EQ(importLog(world_.books(), folder.path("day.csv"), order.id, &import, &err), LedgerResult::ok)
        << err;
    // The same LogImport is passed again and shows 0, not 4: the counts are those of one import
    // and don't add up.
    EXPECT_EQ(import.added, 0);
    EXPECT_EQ(import.already, 4);
    EXPECT_EQ(importLog(world_.books(), folder.path("none.csv"), order.id, &import, &err),
              LedgerResult::refused);
    // The flag tells a log that can't be read from a refusal by the books, as both return refused.
    EXPECT_TRUE(import.unreadable);
}

TEST_F(LedgerCommand, ExportWritesTheAttemptsAsTheCsvLog) {
    const OrderState order = world_.steppedOrder("ward-7", 500018);
    const HandOut h = world_.handOut(order, 1000005);
    LedgerAttempt a;
    a.command = "series";
    a.handOutId = h.id;
    a.orderId = order.id;
    a.serial = 1000005;
    a.image = std::vector<std::uint8_t>(256, 0x5A);
    // The comma in the name forces the quotes in the exported row; without them the row would gain
    // a column.
    a.imageFile = "ward, 7.bin";
    a.result = "written";
    a.bench = world_.requestFor(1000005, order).bench;
    std::string err;
    ASSERT_EQ(world_.books().recordAttempt(a, &err), LedgerResult::ok) << err;
    ToolFolder folder;
    const ToolRun run = runTool({"ledger", "export", "--csv", "-o", folder.path("books.csv")});
    ASSERT_EQ(run.code, kExitOk) << run.err;
    const std::string csv = folder.readText("books.csv");
    const std::string header =
        "time,run_id,attempt,serial_number,slot,cap_code,image_file,image_sha256,backup_file,result,stage,"
        "reason,"
        "tool_version\n";
    // This has to stop the test on a mismatch: with a text shorter than the header, the substr
    // below would throw.
    ASSERT_EQ(csv.substr(0, header.size()), header);
    const std::string row = csv.substr(header.size());
    // The row is compared from the comma after the time, which the attempt above doesn't set. The
    // empty columns are the backup file, the stage and the reason, and the hash is worked out from
    // the same 256 bytes.
    const std::string expected =
        ",run-1,1,1000005,1:A1,0500018,\"ward, 7.bin\"," + sha256Hex(a.image) + ",,written,,,test\n";
    EXPECT_TRUE(row.ends_with(expected)) << row;
    // An order the books don't know is an error, not an empty export.
    EXPECT_EQ(runTool({"ledger", "export", "--csv", "--order", "ward-9"}).code, kExitLedger);
}

}  // namespace
