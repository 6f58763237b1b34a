// The password of a PostgreSQL ledger, end to end on the real binary: a role that logs in with
// its password only (scram-sha-256 on the socket), the password in ~/.pgpass of the test's own
// HOME, and never in what the tool writes (its output, its errors, --json, a series' CSV log, an
// exported log) nor on the command line or in the environment of any process while the tool runs.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "image_tool/tool_run.h"
#include "ledger/ledger_world.h"
#include "ledger/postgres_database.h"
#include "support/postgres_server.h"
#include "support/scratch_folder.h"

namespace {

class LedgerPassword : public PostgresTest {
  protected:
    void SetUp() override {
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        role_ = database() + "_bench";
        // The test's own: a test beside it may pass its password on a command line on purpose.
        secret_ = "Wd7-s3cr3t-" + database();
        std::string err;
        ASSERT_TRUE(server().createPasswordRole(role_, secret_, &err)) << err;
        ASSERT_TRUE(
            server().execute("postgres", {"ALTER DATABASE " + database() + " OWNER TO " + role_}, &err))
            << err;
        ScratchFolder::writeFile(home_.path(".pgpass"), server().socketFolder() + ":" +
                                                            std::to_string(PostgresServer::kPort) + ":" +
                                                            database() + ":" + role_ + ":" + secret_ + "\n");
        ASSERT_EQ(::chmod(home_.path(".pgpass").c_str(), 0600), 0);
        home_variable_ = std::make_unique<ScopedVariable>("HOME", home_.path());
        data_variable_ = std::make_unique<ScopedVariable>("XDG_DATA_HOME", home_.path("data"));
        ledger_variable_ = std::make_unique<ScopedVariable>("RV417K_LEDGER", conninfo(role_));
        for (const char* name : {"PGPASSWORD", "PGPASSFILE", "PGSERVICEFILE"}) {
            unset_.push_back(std::make_unique<ScopedVariable>(name, ""));
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        PostgresTest::TearDown();
        std::string err;
        if (!role_.empty()) {
            EXPECT_TRUE(server().execute("postgres", {"DROP ROLE IF EXISTS " + role_}, &err)) << err;
        }
    }
    /// Neither the password nor a piece of it.
    void expectNoSecret(const std::string& label, const std::string& text) {
        EXPECT_EQ(text.find(secret_), std::string::npos) << label << ":\n" << text;
        EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << label << ":\n" << text;
    }

    std::string role_, secret_;
    ScratchFolder home_{ScratchFolder::Place::aside};
    std::unique_ptr<ScopedVariable> home_variable_, data_variable_, ledger_variable_;
    std::vector<std::unique_ptr<ScopedVariable>> unset_;
};

TEST_F(LedgerPassword, TheToolConnectsWithThePgpassPasswordAndNeverShowsIt) {
    ToolFolder folder;
    folder.writeText("day.csv",
                     "time,serial number,cap code,result\n"
                     "2026-04-01T08:00:00+00:00,1000001,0500000,written\n");
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } kRuns[] = {
        {{"ledger", "init"}, kExitOk, "The schema is ready"},
        {{"ledger", "import", folder.path("day.csv")}, kExitOk, "1 issued cap code imported"},
        {{"ledger", "status"}, kExitOk, "No hand-out is open"},
        {{"ledger", "export", "--csv", "-o", folder.path("books.csv")}, kExitOk, ""},
    };
    for (const auto& r : kRuns) {
        SCOPED_TRACE(r.args[1]);
        const ToolRun run = runToolBinary(r.args);
        EXPECT_EQ(run.code, r.code) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(r.says), std::string::npos) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find("Ledger: PostgreSQL host="), std::string::npos)
            << run.out << run.err;
        expectNoSecret("output", run.out);
        expectNoSecret("errors", run.err);
    }
    const std::string exported = folder.readText("books.csv");
    EXPECT_TRUE(exported.starts_with("time,run_id,")) << exported;
    expectNoSecret("exported log", exported);

    // Without the file, the role cannot log in at all.
    ASSERT_EQ(::rename(home_.path(".pgpass").c_str(), home_.path("pgpass.away").c_str()), 0);
    const ToolRun refused = runToolBinary({"ledger", "status"});
    EXPECT_EQ(refused.code, kExitLedger) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("password"), std::string::npos) << refused.err;
}

// A series keeps its books on the ledger with the password of ~/.pgpass: its JSON, its CSV log
// and its messages hold none of it.
TEST_F(LedgerPassword, ASeriesOnTheLedgerShowsThePasswordNowhere) {
    LinkTool t;  // a HOME of its own, where libpq looks for ~/.pgpass
    ScratchFolder::makeDirectory(t.booksDir.path("home"));
    ASSERT_EQ(::rename(home_.path(".pgpass").c_str(), t.booksDir.path("home/.pgpass").c_str()), 0);
    t.dir.writeImage("dealer.eeprom", dealerImage(700'000));
    LineByLine answers({"", ""},
                       [&](std::size_t i) { t.putPager(factoryPager(static_cast<std::uint32_t>(141 + i))); });
    std::istream in(&answers);
    const std::string log = t.dir.path("ward.csv");
    const ToolRun run = t.run({"series", t.dir.path("dealer.eeprom"), "--slot", "1:A1", "--order", "ward",
                               "--count", "2", "--json", "-l", log, "/S3"},
                              in);
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_NE(run.err.find("PostgreSQL host="), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\"cap_code\""), std::string::npos) << run.out;
    expectNoSecret("--json", run.out);
    expectNoSecret("errors", run.err);
    const std::string rows = t.dir.readText("ward.csv");
    EXPECT_NE(rows.find(",0700001,"), std::string::npos) << rows;
    expectNoSecret("the CSV log", rows);
}

// The README's other place for the password: a service file, which the benches name alone.
TEST_F(LedgerPassword, AServiceFileHoldsTheConnectionAndItsPassword) {
    ASSERT_EQ(::unlink(home_.path(".pgpass").c_str()), 0);
    ScratchFolder::writeFile(home_.path("services"), "[depot]\nhost=" + server().socketFolder() +
                                                         "\nport=" + std::to_string(PostgresServer::kPort) +
                                                         "\ndbname=" + database() + "\nuser=" + role_ +
                                                         "\npassword=" + secret_ + "\n");
    ASSERT_EQ(::chmod(home_.path("services").c_str(), 0600), 0);
    const ToolRun run = runToolBinary({"ledger", "init", "--ledger", "service=depot"},
                                      {"PGSERVICEFILE=" + home_.path("services")});
    EXPECT_EQ(run.code, kExitOk) << run.out << run.err;
    EXPECT_NE(run.out.find("Ledger: PostgreSQL service=depot"), std::string::npos) << run.out;
    expectNoSecret("output", run.out);
    expectNoSecret("errors", run.err);
}

TEST_F(LedgerPassword, AConnectionStringWithThePasswordIsRefusedBeforeItConnects) {
    const std::string uri =
        "postgresql://" + role_ + ":" + secret_ + "@/" + database() + "?host=" + server().socketFolder();
    const std::string keywords = conninfo(role_) + " password=" + secret_;
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::vector<std::string> env;
    } kRuns[] = {
        {"--ledger URI", {"ledger", "init", "--ledger", uri}, {}},
        {"--ledger keywords", {"ledger", "status", "--ledger", keywords}, {}},
        {"RV417K_LEDGER", {"ledger", "init"}, {"RV417K_LEDGER=" + uri}},
    };
    for (const auto& r : kRuns) {
        SCOPED_TRACE(r.label);
        ledger_variable_.reset();
        ::unsetenv("RV417K_LEDGER");
        const ToolRun run = runToolBinary(r.args, r.env);
        EXPECT_EQ(run.code, kExitUsage) << run.out << run.err;
        EXPECT_NE(run.err.find("~/.pgpass"), std::string::npos) << run.err;
        expectNoSecret("output", run.out);
        expectNoSecret("errors", run.err);
    }
    // Refused before it connected: the schema was never made.
    std::string err;
    DbError why = DbError::none;
    const auto db = openPostgresDatabase(conninfo(), &why, &err);
    ASSERT_TRUE(db) << err;
    std::vector<DbRow> rows;
    ASSERT_EQ(db->run("SELECT count(*) FROM pg_tables WHERE tablename = 'ledger_version'", {}, &rows, &err),
              DbError::none)
        << err;
    EXPECT_TRUE(rows.at(0).at(0) == DbValue{std::int64_t{0}});
}

/// Every process's command line and, where this user may read it, its environment.
std::string everyProcessText() {
    std::string all;
    DIR* proc = ::opendir("/proc");
    if (!proc) return all;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        for (const char* part : {"/cmdline", "/environ"}) {
            all += ScratchFolder::readFile(std::string("/proc/") + entry->d_name + part);
            all += '\n';
        }
    }
    ::closedir(proc);
    return all;
}

// The tool held at a lock of the books while the test looks at every process on the machine.
TEST_F(LedgerPassword, NoProcessCarriesThePasswordWhileTheToolRuns) {
    ASSERT_EQ(runToolBinary({"ledger", "init"}).code, kExitOk);
    std::string err;
    DbError why = DbError::none;
    const auto holder = openPostgresDatabase(conninfo(), &why, &err);
    ASSERT_TRUE(holder) << err;
    ASSERT_EQ(holder->begin(&err), DbError::none) << err;
    ASSERT_EQ(holder->run("LOCK TABLE ledger_version IN ACCESS EXCLUSIVE MODE", {}, nullptr, &err),
              DbError::none)
        << err;

    // Watched from outside the holder's transaction, which would see one snapshot of the activity.
    const auto watcher = openPostgresDatabase(conninfo(), &why, &err);
    ASSERT_TRUE(watcher) << err;
    ToolProcess tool({"ledger", "status"});
    bool waiting = false;
    for (int i = 0; i < 600 && !waiting; ++i) {
        std::vector<DbRow> rows;
        ASSERT_EQ(watcher->run(
                      "SELECT count(*) FROM pg_stat_activity WHERE usename = $1 AND wait_event_type = 'Lock'",
                      std::vector<DbValue>{role_}, &rows, &err),
                  DbError::none)
            << err;
        waiting = rows.at(0).at(0) == DbValue{std::int64_t{1}};
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(waiting) << "the tool never reached the books: " << tool.err();
    // The whole password only: other tests on the machine may use pieces of it in theirs.
    EXPECT_EQ(everyProcessText().find(secret_), std::string::npos)
        << "a process's command line or environment holds the password";

    holder->rollback();
    const ToolRun run = tool.wait();
    EXPECT_EQ(run.code, kExitOk) << run.out << run.err;
    expectNoSecret("output", run.out);
    expectNoSecret("errors", run.err);
}

}  // namespace
