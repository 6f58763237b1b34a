#pragma once
// A private PostgreSQL server for the tests: one per run of a test program, started at its first
// use from the binaries of `pg_config --bindir` or /usr/lib/postgresql/*/bin, in a scratch folder,
// on a Unix socket only, fsync on; as root it runs as an unprivileged user. It stops at the end
// of the run, and also when the test program dies (its keeper is told by the kernel). Where no
// server is installed, its tests are skipped, saying so.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

class ScratchFolder;

class PostgresServer {
  public:
    /// The superuser, who connects on the socket without a password.
    static constexpr const char* kAdmin = "rv417k_admin";
    /// Members of this role connect on the socket with their password only (scram-sha-256).
    static constexpr const char* kPasswordLogin = "rv417k_password_login";

    /// The server of this run, started at the first call; null when it cannot be had here, with
    /// the reason (the same at every call).
    static PostgresServer* shared(std::string* why);

    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    /// The folder of the socket: the `host` of a connection string, and of a line of ~/.pgpass.
    const std::string& socketFolder() const { return socketFolder_; }
    static constexpr int kPort = 5432;
    /// "host=SOCKET port=PORT dbname=DATABASE user=USER": no password in it.
    std::string conninfo(const std::string& database, const std::string& user = kAdmin) const;

    /// A new database for the running test, named after it; empty, with the reason, on failure.
    std::string createDatabase(std::string* err);
    bool dropDatabase(const std::string& name, std::string* err);
    /// Statements run one by one as the superuser on `database`.
    bool execute(const std::string& database, const std::vector<std::string>& statements, std::string* err);
    /// A role that logs in with `password` (scram-sha-256) as a member of kPasswordLogin.
    bool createPasswordRole(const std::string& name, const std::string& password, std::string* err);

    /// The user the server runs as; a file it must read (or a HOME a tool run there reads)
    /// belongs to it when the tests run as root.
    uid_t serverUid() const { return uid_; }

  private:
    PostgresServer() = default;
    bool start(std::string* why);
    bool initialize(const std::string& bin, std::string* why);
    bool waitUntilReady(std::string* why);
    void stop();

    std::unique_ptr<ScratchFolder> folder_;
    std::string dataFolder_, socketFolder_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    pid_t keeper_ = -1;  ///< the process that runs the server and stops it
    pid_t owner_ = -1;   ///< the test program; a forked child of it leaves the server alone
    int databases_ = 0;
};

/// A test with a database of its own on the shared server; skipped, saying why, when there is
/// no server here.
class PostgresTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    PostgresServer& server() { return *server_; }
    const std::string& database() const { return database_; }
    std::string conninfo(const std::string& user = PostgresServer::kAdmin) const {
        return server_->conninfo(database_, user);
    }

  private:
    PostgresServer* server_ = nullptr;
    std::string database_;
};
