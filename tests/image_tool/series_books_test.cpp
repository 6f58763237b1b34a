// series with its books in the ledger, against the simulated pager in virtual time: orders that
// later series join, cap codes that count as issued once a write's data phase began, and every
// attempt kept with the image it gave.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "ledger/ledger.h"
#include "support/json_value.h"
#include "support/postgres_server.h"

namespace {

/// The ledger the tool chose in this test's environment.
std::unique_ptr<Ledger> openTheBooks() {
    // The process environment decides which ledger is opened, so this has to be called while the
    // variables the tool ran with are still set.
    LedgerLocation where;
    std::string err;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. A failure is recorded here, and callers check the pointer for null before they use
    // it.
    EXPECT_TRUE(chooseLedger(
        std::nullopt, false, [](const char* name) { return std::getenv(name); }, &where, &err))
        << err;
    std::unique_ptr<Ledger> books = Ledger::open(where, &err);
    EXPECT_NE(books, nullptr) << err;
    return books;
}

/// What the order's attempts gave each pager: serial number -> the first slot's cap code of
/// its written attempts, in order.
std::map<std::uint32_t, std::vector<std::uint32_t>> writtenCapCodes(Ledger& books, const std::string& order) {
    std::vector<LedgerAttempt> attempts;
    std::string err;
    EXPECT_EQ(books.attempts(order, &attempts, &err), LedgerResult::ok) << err;
    std::map<std::uint32_t, std::vector<std::uint32_t>> out;
    for (const LedgerAttempt& a : attempts) {
        // Refused and failed attempts drop out here, and so does one without a serial number,
        // which could not be given a key in the map.
        if (a.result != "written" || !a.serial) continue;
        CodeplugImage image;
        EXPECT_EQ(a.image.size(), std::size_t{kImageSize});
        std::copy(a.image.begin(), a.image.end(), image.bytes.begin());
        // Read from the stored image bytes, so a wrong image in the books shows up as a wrong cap
        // code. Codes are appended, not overwritten: a pager written twice in one order would have
        // two entries and fail the comparisons below.
        out[*a.serial].push_back(readCapCode(image, 0, 0).address);
    }
    return out;
}

// Follows one cap code through two series. Pager 91 is sent 500000 and does not keep it, so the
// code stays tied to 91: pager 92 gets 500001, 91 gets 500000 when it returns, and 93 goes on with
// 500002.
TEST(PagerSeriesBooks, APagerThatDidNotKeepItsWriteHoldsItsCapCodeAndTheNextPagerGetsTheNext) {
    LinkTool t("noretain");
    t.dir.writeImage("dealer.eeprom", dealerImage(500'000));
    const std::string file = t.dir.path("dealer.eeprom");
    const std::vector<std::string> args{file, "--slot", "1:A1", "--order", "ward", "--count", "3"};
    // The empty line writes pager 91 and q ends the series at the next prompt. With none of the
    // three pagers programmed, the exit code is the one for an incomplete order.
    ToolRun r = series(t, args, {"", "q"}, {91});
    EXPECT_EQ(r.code, kExitIncomplete) << r.err;
    EXPECT_NE(r.err.find("Cap code 0500000 stays with this pager, which may hold it"), std::string::npos)
        << r.err;

    // The next bench's pagers keep what they are given; pager 91 comes back among them.
    t.simulate(1);
    // The same arguments join the order made above. Pager 91 comes second on purpose, so that a
    // held code handed to whichever pager is next would show at once on pager 92.
    r = series(t, args, {"", "", ""}, {92, 91, 93});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // The failed write of pager 91 does not count as programmed, which is why three more pagers
    // are needed to fill the order.
    EXPECT_NE(r.err.find(", order ward (joined: 0 pagers programmed)\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Pager 1 of 3: cap code 0500001"), std::string::npos);
    EXPECT_NE(r.err.find("the same pager as before, whose write began: it gets its cap code 0500000 again"),
              std::string::npos);
    EXPECT_NE(r.err.find("3 of 3 pagers programmed"), std::string::npos);
    const std::unique_ptr<Ledger> books = openTheBooks();
    ASSERT_NE(books, nullptr);
    // Pager 91 has a single entry although it was written to twice, since its first attempt did
    // not end as "written".
    EXPECT_EQ(writtenCapCodes(*books, "ward"), (std::map<std::uint32_t, std::vector<std::uint32_t>>{
                                                   {91, {500'000}}, {92, {500'001}}, {93, {500'002}}}));
}

TEST(PagerSeriesBooks, ALaterSeriesJoinsTheOrderAndCountsItsPagersAndOneThatDisagreesIsRefused) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(1));
    const std::string file = t.dir.path("dealer.eeprom");
    // The start is given in the slot itself, so the codes run from 600000 and not from the image's
    // own 1. Ending at the third prompt leaves the order at 2 of 4.
    ToolRun r = series(t, {file, "--slot", "1:A1=0600000", "--order", "acme", "--count", "4"}, {"", "", "q"},
                       {101, 102});
    EXPECT_EQ(r.code, kExitIncomplete) << r.err;
    // The first line names the books: a run under sudo would name another user's.
    const std::string ledgerLine = r.err.substr(0, r.err.find('\n'));
    // An rfind limited to position 0 is a test of the prefix: the line has to begin with this
    // path.
    EXPECT_EQ(ledgerLine.rfind("Ledger SQLite " + t.booksDir.path("data") + "/rv417k/ledger.sqlite", 0), 0u)
        << ledgerLine;
    EXPECT_NE(ledgerLine.find(", order acme (new)"), std::string::npos) << ledgerLine;

    // After lunch: the order carries on, and refuses a pager it programmed.
    r = series(t, {file, "--slot", "1:A1=0600000", "--order", "acme"}, {"", "", ""}, {103, 101, 104});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find(", order acme (joined: 2 pagers programmed)\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Pager 3 of 4: cap code 0600002"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("pager 0000101 was programmed in this order already"), std::string::npos);
    EXPECT_NE(r.err.find("Pager 4 of 4: cap code 0600003"), std::string::npos);
    EXPECT_NE(r.err.find("4 of 4 pagers programmed; the next cap code is 0600004 in Map1 A1"),
              std::string::npos);
    const std::unique_ptr<Ledger> books = openTheBooks();
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(writtenCapCodes(*books, "acme"),
              (std::map<std::uint32_t, std::vector<std::uint32_t>>{
                  {101, {600'000}}, {102, {600'001}}, {103, {600'002}}, {104, {600'003}}}));
    // Every attempt is in the books, the refused one too, with the image each pager was given.
    std::vector<LedgerAttempt> attempts;
    std::string err;
    ASSERT_EQ(books->attempts("acme", &attempts, &err), LedgerResult::ok) << err;
    // Two from the first series and three from the second: 103, the refused 101, and 104.
    ASSERT_EQ(attempts.size(), 5u);
    for (const LedgerAttempt& a : attempts) {
        EXPECT_EQ(a.command, "series");
        EXPECT_EQ(a.imageFile, file);
        // Holds in both directions: a refused attempt has no image, and one that was carried out
        // must have one.
        EXPECT_EQ(a.image.empty(), a.result == "refused") << a.result;
    }

    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string holds;
    };
    // Each case departs from the stored order in one setting, and the message has to name what the
    // order holds, not what was asked for.
    const Case cases[] = {
        {"another start", {"--slot", "1:A1=0700000"}, "order acme holds slots 1:A1 from 0600000"},
        {"another step", {"--slot", "1:A1=0600000", "--step", "2"}, "order acme holds --step 1"},
        {"another count", {"--slot", "1:A1=0600000", "--count", "5"}, "order acme holds 4 pagers"},
        {"another slot", {"--slot", "1:A2=0600000"}, "order acme holds slots 1:A1 from 0600000"},
    };
    // Taken before the refusals and compared after them, so a single run on the link in any case
    // would show.
    const int runs = t.clock.runsEntered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args{file, "--order", "acme"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = series(t, args, {""}, {105});
        EXPECT_NE(r.code, kExitOk);
        EXPECT_NE(r.err.find(c.holds), std::string::npos) << r.err;
    }
    EXPECT_EQ(t.clock.runsEntered, runs) << "no pager was touched";

    // Without --order, a series has an order of its own, named on its first line.
    r = series(t, {file, "--slot", "1:A1=0800000", "--count", "1"}, {""}, {106});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.substr(0, r.err.find('\n')).find(", order order-"), std::string::npos) << r.err;
}

TEST(PagerSeriesBooks, ALogWrittenWithoutTheBooksGoesIntoTheOrderThatResumesIt) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(600'000));
    const std::string file = t.dir.path("dealer.eeprom"), log = t.dir.path("day.csv");
    // Pagers 121 and 122 take 600000 and 600001 here, and only the CSV log knows of it.
    ASSERT_EQ(
        series(t, {file, "--slot", "1:A1", "--no-ledger", "-l", log, "--count", "2"}, {"", ""}, {121, 122})
            .code,
        kExitOk);
    // The log supplies what the new order lacks: two pagers count as done, so 123 is pager 3 of 4
    // with 600002. Pager 121 is recognised from the log and turned away, and 124 gets 600003.
    const ToolRun r = series(t, {file, "--slot", "1:A1", "--order", "ward", "--resume", log, "--count", "4"},
                             {"", "", ""}, {123, 121, 124});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("Pager 3 of 4: cap code 0600002"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("serial number 0000121 was programmed already"), std::string::npos);
    const std::unique_ptr<Ledger> books = openTheBooks();
    ASSERT_NE(books, nullptr);
    // The pagers from the log count towards the order but do not appear as written attempts in it;
    // only the two written by this series do.
    EXPECT_EQ(writtenCapCodes(*books, "ward"),
              (std::map<std::uint32_t, std::vector<std::uint32_t>>{{123, {600'002}}, {124, {600'003}}}));
    // An order lives in the ledger, so naming one together with --no-ledger is a usage error.
    EXPECT_EQ(series(t, {file, "--slot", "1:A1", "--order", "ward", "--no-ledger"}, {""}, {125}).code,
              kExitUsage);
}

TEST(PagerSeriesBooks, ALedgerOutOfReachStopsTheSeriesBeforeTheNextPager) {
    std::string why;
    PostgresServer* server = PostgresServer::shared(&why);
    // Without a PostgreSQL server to use, the test is skipped and not failed, with the reason
    // given.
    if (server == nullptr) GTEST_SKIP() << why;
    const std::string database = server->createDatabase(&why);
    ASSERT_FALSE(database.empty()) << why;
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(300'000));
    // While the second pager waits at the prompt, every connection to the books is cut.
    LineByLine answers({"", ""}, [&](std::size_t i) {
        // Index 0 puts on pager 131 and index 1 pager 132, which is the one that must stay
        // untouched.
        t.putPager(factoryPager(static_cast<std::uint32_t>(131 + i)));
        if (i == 1) {
            // pg_backend_pid() leaves out the connection that runs this statement, so it ends the
            // tool's sessions and not itself.
            EXPECT_TRUE(server->execute(database,
                                        {"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                         "datname = current_database() AND pid <> pg_backend_pid()"},
                                        &why))
                << why;
        }
    });
    std::istream in(&answers);
    const int runs = t.clock.runsEntered;
    const ToolRun r = t.run({"series", t.dir.path("dealer.eeprom"), "--slot", "1:A1", "--count", "2",
                             "--ledger", server->conninfo(database), "/S3"},
                            in);
    EXPECT_EQ(r.code, kExitLedger) << r.err;
    EXPECT_NE(r.err.find("cannot keep the books"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; the series stops before the next pager"), std::string::npos);
    // Counted from the value taken before the series, so whatever the fixture ran earlier does not
    // matter.
    EXPECT_EQ(t.clock.runsEntered - runs, 3) << "the first pager's three runs, and none of the second";
    // Still the factory image byte for byte: the series stopped before it wrote anything to the
    // second pager.
    EXPECT_EQ(t.pager(), factoryPager(132));
    server->dropDatabase(database, &why);
}

TEST(PagerSeriesBooks, JsonGivesALineForEveryPagerWithEveryKey) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(1));
    const std::string file = t.dir.path("dealer.eeprom");
    // Pager 111, pager 111 again (refused), then pager 112 on two slots.
    const ToolRun r = series(t,
                             {file, "--slot", "1:A1=0400000", "--slot", "2:A3=0900000", "--order", "json",
                              "--count", "2", "--json"},
                             {"", "", ""}, {111, 111, 112});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // Compared as a whole list, so the order of the keys counts as well as their presence, and the
    // refused pager's line needs the full set too.
    static const std::vector<std::string> kKeys{
        "pager",       "order", "port",   "serial_number", "cap_codes",        "result",     "attempts",
        "backup_file", "stage", "reason", "write_began",   "data_phase_began", "programmed", "count"};
    struct Line {
        int pager;
        const char* result;
        std::vector<std::string> codes;  ///< "1:A1=0400000"
        int programmed;
    };
    // The refused line and the one after it both say pager 2: a refusal uses up neither the number
    // nor a cap code, so each slot goes on by one, from 0400000 to 0400001 and from 0900000 to
    // 0900001.
    const Line expected[] = {
        {1, "written", {"1:A1=0400000", "2:A3=0900000"}, 1},
        {2, "refused", {}, 1},
        {2, "written", {"1:A1=0400001", "2:A3=0900001"}, 2},
    };
    std::istringstream lines(r.out);
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line); ++n) {
        // Stops before an extra line would index past the expected ones; a missing line is caught
        // by the count after the loop.
        ASSERT_LT(n, std::size(expected)) << line;
        SCOPED_TRACE(line);
        JsonValue v;
        std::string err;
        ASSERT_TRUE(parseJson(line, &v, &err)) << err;
        EXPECT_EQ(v.keys(), kKeys);
        const Line& e = expected[n];
        EXPECT_EQ(v["pager"].number, e.pager);
        EXPECT_EQ(v["order"].string, "json");
        EXPECT_EQ(v["result"].string, e.result);
        EXPECT_EQ(v["serial_number"].string, n < 2 ? "0000111" : "0000112");
        std::vector<std::string> codes;
        for (const JsonValue& c : v["cap_codes"].items)
            codes.push_back(c["slot"].string + "=" + c["cap_code"].string);
        EXPECT_EQ(codes, e.codes);
        // With no codes handed out the value has to be null, not an empty array. The loop above
        // would give an empty list for either, so the kind is checked on its own.
        EXPECT_EQ(v["cap_codes"].kind, e.codes.empty() ? JsonValue::Kind::null : JsonValue::Kind::array);
        EXPECT_EQ(v["stage"].kind, JsonValue::Kind::null);
        // Only the refused line, at index 1, gives a reason.
        EXPECT_EQ(v["reason"].kind, n == 1 ? JsonValue::Kind::string : JsonValue::Kind::null);
        EXPECT_EQ(v["data_phase_began"].boolean, n != 1);
        EXPECT_EQ(v["programmed"].number, e.programmed);
        EXPECT_EQ(v["count"].number, 2);
    }
    EXPECT_EQ(n, std::size(expected));
}

TEST(PagerCommandBooks, WriteReadAndVerifyKeepEveryAttemptWithTheImageOutsideAnyOrder) {
    LinkTool t("noanswer");
    t.dir.writeImage("dealer.eeprom", dealerImage(700'000));
    const std::string file = t.dir.path("dealer.eeprom"), copy = t.dir.path("a.eeprom");
    // One retry makes two attempts, and each has a row of its own in the books even though the
    // pager never answered.
    EXPECT_EQ(t.run({"write", file, "--retries", "1", "/S3"}).code, kExitNoAnswer);
    // Port 1 now gets a pager that answers, so that the later commands can succeed and be recorded
    // with a serial number and an image.
    t.simulate(1);
    t.putPager(factoryPager(51));
    ASSERT_EQ(t.run({"write", file, "/S3"}).code, kExitOk);
    ASSERT_EQ(t.run({"read", "-o", copy, "/S3"}).code, kExitOk);
    ASSERT_EQ(t.run({"verify", file, "/S3"}).code, kExitOk);
    // The same three commands again, now without the ledger. They have to succeed and leave no
    // row, so the books still hold five attempts.
    for (const char* command : {"write", "read", "verify"}) {
        // read takes an output path after -o where the other two take the image file; its path
        // differs from the recorded read's, so a row kept by mistake could be told apart.
        std::vector<std::string> args{command, command == std::string("read") ? "-o" : file};
        if (command == std::string("read")) args.push_back(t.dir.path("b.eeprom"));
        args.insert(args.end(), {"--no-ledger", "/S3"});
        EXPECT_EQ(t.run(args).code, kExitOk) << command;
    }

    const std::unique_ptr<Ledger> books = openTheBooks();
    ASSERT_NE(books, nullptr);
    std::vector<LedgerAttempt> attempts;
    std::string err;
    // The empty order name selects the attempts that belong to no order.
    ASSERT_EQ(books->attempts("", &attempts, &err), LedgerResult::ok) << err;
    struct Row {
        std::string command, result, imageFile;
        std::optional<std::uint32_t> serial;
        bool withImage;
    };
    // In the order the commands ran. The failed writes have no serial number, since no pager
    // answered to give one.
    const Row expected[] = {
        {"write", "failed", file, std::nullopt, false}, {"write", "failed", file, std::nullopt, false},
        {"write", "written", file, 51, true},           {"read", "read", copy, 51, true},
        {"verify", "verified", file, 51, true},
    };
    ASSERT_EQ(attempts.size(), std::size(expected)) << "--no-ledger kept nothing";
    // Read once after all commands. The write without the ledger sent the same file to the same
    // pager, so the recorded images must still match it.
    const CodeplugImage pager = t.pager();
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const LedgerAttempt& a = attempts[i];
        SCOPED_TRACE(a.command + " " + a.result);
        EXPECT_EQ(a.command, expected[i].command);
        EXPECT_EQ(a.result, expected[i].result);
        EXPECT_EQ(a.imageFile, expected[i].imageFile);
        EXPECT_EQ(a.serial, expected[i].serial);
        EXPECT_EQ(a.orderId, 0) << "an attempt of no order";
        EXPECT_EQ(a.bench.port, "LPT1");
        // What the pager was sent, or sent back: the same 256 bytes it holds now.
        if (expected[i].withImage)
            EXPECT_EQ(a.image, std::vector<std::uint8_t>(pager.bytes.begin(), pager.bytes.end()));
        else
            EXPECT_TRUE(a.image.empty());
    }
    // Attempts are numbered from 1 within a command, so the retry of the first write is number 2.
    EXPECT_EQ(attempts[1].attempt, 2);
}

}  // namespace
