/*
 * Checks how openPostgresDatabase connects, fails and reports, with passwords in the string, in a
 * password file or missing. The fixture adds a password role to the server that PostgresTest
 * provides; the last two tests use no such server and work on a socket folder of their own. A
 * failed open is judged by three things: the null result, the DbError kind and the message, which
 * must not give the password away.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "ledger/postgres_database.h"
#include "support/child_run.h"
#include "support/postgres_server.h"
#include "support/scratch_folder.h"

namespace {

constexpr const char* kSecret = "s3cr3t-Ward-7";

class PostgresConnectTest : public PostgresTest {
  protected:
    void SetUp() override {
        PostgresTest::SetUp();
        // A skip or a fatal failure in the base's SetUp only returns from that function, so it has
        // to be asked for here before the server is used.
        if (IsSkipped() || HasFatalFailure()) return;
        std::string err;
        role_ = database() + "_bench";
        ASSERT_TRUE(server().createPasswordRole(role_, kSecret, &err)) << err;
    }
    void TearDown() override {
        PostgresTest::TearDown();
        std::string err;
        // The name is still empty when SetUp stopped early. Once it is set, the role may yet be
        // missing because its creation failed, hence IF EXISTS.
        if (!role_.empty()) {
            EXPECT_TRUE(server().execute("postgres", {"DROP ROLE IF EXISTS " + role_}, &err)) << err;
        }
    }
    std::string role_;
};

TEST_F(PostgresConnectTest, APasswordRoleConnectsWithItsPasswordOnly) {
    DbError why = DbError::none;
    std::string err;
    EXPECT_TRUE(openPostgresDatabase(conninfo(role_) + " password=" + kSecret, &why, &err)) << err;

    // The same string without the password must fail; otherwise a server that lets everyone in
    // would pass the check above.
    EXPECT_FALSE(openPostgresDatabase(conninfo(role_), &why, &err));
    EXPECT_EQ(why, DbError::denied) << err;
}

TEST_F(PostgresConnectTest, NoMessageShowsThePassword) {
    const std::string socket = server().socketFolder();
    const std::string db = database();
    struct Case {
        const char* label;
        std::string conninfo;
        DbError expected;
    };
    // The cases fail at different stages: the server turns the password down (denied), no server
    // is found (unreachable), or libpq cannot read the string (other). The last kind matters most
    // here, because libpq's own complaint can quote the piece it stumbled over, and with an
    // unquoted blank that piece is the password.
    const Case kCases[] = {
        {"a wrong password", conninfo(role_) + " password=wrong-" + kSecret, DbError::denied},
        {"a URI's user:password", "postgresql://" + role_ + ":x" + kSecret + "@/" + db + "?host=" + socket,
         DbError::denied},
        {"a URI with no server", "postgresql://" + role_ + ":" + kSecret + "@/" + db + "?host=/nonexistent",
         DbError::unreachable},
        {"a password with a blank, unquoted", "host=" + socket + " password=ab " + kSecret, DbError::other},
        {"a quoted password, unterminated", "host=" + socket + " password='" + kSecret, DbError::other},
        {"a URI libpq cannot read", "postgresql://u:" + std::string(kSecret) + "@/db?host=/x&nokeyword=1",
         DbError::other},
        {"a URI with a blank", "postgresql://u:ab " + std::string(kSecret) + "@/db?host=/nonexistent",
         DbError::unreachable},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        DbError why = DbError::none;
        std::string err;
        EXPECT_FALSE(openPostgresDatabase(c.conninfo, &why, &err));
        EXPECT_EQ(why, c.expected) << err;
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(err.find(kSecret), std::string::npos) << err;
        // The stem is looked for as well, since a message that cut the password short would slip
        // past the search for the whole.
        EXPECT_EQ(err.find("s3cr3t"), std::string::npos) << err;
        // libpq's messages end in a line break and may run over several lines; the caller must get
        // a single line.
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
}

TEST_F(PostgresConnectTest, ThePasswordComesFromPgpassInHome) {
    // The fields of a .pgpass line in their fixed order: host, port, database, user, password. For
    // a Unix socket the host is the socket's folder.
    const std::string line = server().socketFolder() + ":" + std::to_string(PostgresServer::kPort) + ":" +
                             database() + ":" + role_ + ":" + kSecret + "\n";
    struct Case {
        const char* label;
        mode_t mode;
        bool connects;
    };
    // libpq ignores a password file that others may read.
    static const Case kCases[] = {{"0600", 0600, true}, {"0644", 0644, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        ScratchFolder home(ScratchFolder::Place::aside);
        ScratchFolder::writeFile(home.path(".pgpass"), line);
        ASSERT_EQ(::chmod(home.path(".pgpass").c_str(), c.mode), 0);
        const std::string target = conninfo(role_);
        // The environment and stderr belong to the whole process, so they are changed in a child.
        // PGPASSFILE and PGPASSWORD must go, as either would take precedence over the file in
        // HOME.
        const ChildOutcome outcome = runInChild([&] {
            ::setenv("HOME", home.path().c_str(), 1);
            ::unsetenv("PGPASSFILE");
            ::unsetenv("PGPASSWORD");
            // libpq warns of a readable file on stderr; that is libpq's, not the tool's.
            if (!::freopen("/dev/null", "w", stderr)) ::_exit(1);
            DbError why = DbError::none;
            std::string err;
            EXPECT_EQ(openPostgresDatabase(target, &why, &err) != nullptr, c.connects) << err;
        });
        // An expectation that fails in the child is not recorded in this process; only the outcome
        // carries it over.
        EXPECT_EQ(outcome, ChildOutcome::passed);
    }
}

TEST(PostgresConnect, NoServerOnTheSocketIsUnreachable) {
    ScratchFolder folder(ScratchFolder::Place::aside);
    DbError why = DbError::none;
    std::string err;
    EXPECT_FALSE(openPostgresDatabase("host=" + folder.path() + " dbname=books", &why, &err));
    EXPECT_EQ(why, DbError::unreachable);
    // The message must say where the server was looked for.
    EXPECT_NE(err.find(folder.path()), std::string::npos) << err;
}

// A server that takes the connection and never answers: the connection gives up by itself, with
// no connect_timeout in the string.
TEST(PostgresConnect, ASilentServerIsGivenUpOnWithinItsTimeout) {
    ScratchFolder folder(ScratchFolder::Place::aside);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // libpq looks for this name in the folder given as host; 5432 is its default port, so the
    // string needs none.
    const std::string path = folder.path(".s.PGSQL.5432");
    // Strictly less, so that a zero byte from the cleared address still ends the path.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Nothing ever calls accept: the kernel completes the connection from the backlog, so the
    // client gets through and then waits for an answer that does not come.
    ASSERT_EQ(::listen(listener, 4), 0);
    const char* own = std::getenv("PGCONNECT_TIMEOUT");
    if (own) {
        GTEST_SKIP() << "PGCONNECT_TIMEOUT is set here: the connection waits as long as it says";
    }

    const auto began = std::chrono::steady_clock::now();
    DbError why = DbError::none;
    std::string err;
    EXPECT_FALSE(openPostgresDatabase("host=" + folder.path() + " dbname=books", &why, &err));
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(why, DbError::unreachable) << err;
    // A generous ceiling for a slow machine, not the timeout itself.
    EXPECT_LT(waited, std::chrono::seconds(20));
    ::close(listener);
}

}  // namespace
