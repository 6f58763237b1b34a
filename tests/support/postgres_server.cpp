/*
 * Runs one PostgreSQL server for the whole test program and gives each PostgresTest a database of
 * its own. The first call of shared finds the server's programs, picks a user other than root,
 * runs initdb and forks a keeper, which starts the server as its child; then it polls until a
 * connection succeeds. The keeper stands between the two so that the server is shut down even when
 * the test program crashes. owner_ records the process that started it all, since forked children
 * inherit the object but must not stop the server.
 */
#include "support/postgres_server.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ledger/postgres_database.h"
#include "support/scratch_folder.h"

namespace {

bool executable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

std::string pgConfigBindir() {
    FILE* pipe = ::popen("pg_config --bindir 2>/dev/null", "r");
    if (!pipe) return {};
    char line[4096] = {};
    // Without pg_config there is no line to read, and the empty result is passed over by
    // serverBindir.
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    std::string dir = read ? line : "";
    while (!dir.empty() && (dir.back() == '\n' || dir.back() == ' ')) dir.pop_back();
    return dir;
}

// The newest version's folder first: /usr/lib/postgresql/15/bin before .../9.6/bin.
std::vector<std::string> debianBindirs() {
    std::vector<std::string> dirs;
    glob_t found{};
    if (::glob("/usr/lib/postgresql/*/bin", 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) dirs.emplace_back(found.gl_pathv[i]);
    }
    ::globfree(&found);
    // atof stops at the slash: "15/bin" gives 15 and "9.6/bin" gives 9.6. Sorted as text, 9.6
    // would count as newer than 15.
    const auto version = [](const std::string& dir) {
        return std::atof(dir.substr(std::string("/usr/lib/postgresql/").size()).c_str());
    };
    std::sort(dirs.begin(), dirs.end(),
              [&](const auto& a, const auto& b) { return version(a) > version(b); });
    return dirs;
}

std::string serverBindir() {
    std::vector<std::string> dirs = debianBindirs();
    // pg_config's folder is tried first, so it wins over a newer version, but only if it holds
    // both initdb and postgres.
    dirs.insert(dirs.begin(), pgConfigBindir());
    for (const std::string& dir : dirs) {
        if (!dir.empty() && executable(dir + "/initdb") && executable(dir + "/postgres")) return dir;
    }
    return {};
}

// PostgreSQL refuses to run as root: then as nobody (uid 65534), or else the first other user.
bool serverUser(uid_t* uid, gid_t* gid) {
    if (::geteuid() != 0) {
        *uid = ::geteuid();
        *gid = ::getegid();
        return true;
    }
    const passwd* user = ::getpwuid(65534);
    if (!user) {
        ::setpwent();
        while ((user = ::getpwent()) != nullptr && user->pw_uid == 0) {
        }
        ::endpwent();
    }
    if (!user) return false;
    *uid = user->pw_uid;
    *gid = user->pw_gid;
    return true;
}

// In a forked child: output to the log, then the server's user, for good.
void becomeServerUser(uid_t uid, gid_t gid, const std::string& log) {
    // Opened before the change of user, so the log belongs to the caller, who reads it later
    // through lastLines. The copies made by dup2 do not inherit O_CLOEXEC and so stay open across
    // exec.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) ::_exit(126);
    // The order matters: once setuid has given up root, the groups can no longer be changed.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
        ::_exit(126);
    }
}

bool runAs(uid_t uid, gid_t gid, const std::vector<std::string>& argv, const std::string& log) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        becomeServerUser(uid, gid, log);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    // Only exit status 0 counts as success; the child's 126 (setup failed) and 127 (exec failed)
    // come out as false like the program's own errors.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string lastLines(const std::string& path, std::size_t count) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string out;
    // Of 10 lines with count 3, this starts at index 7. The sizes are compared before subtracting
    // because an unsigned difference would wrap for a short file.
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
        out += (out.empty() ? "" : " | ") + lines[i];
    }
    return out;
}

// The keeper: the server's parent, which stops it (a fast shutdown) when told to or when the
// test program ends in any way, and then, if the test program is gone, removes its folder.
[[noreturn]] void keepServer(pid_t testProgram, const std::vector<std::string>& argv, uid_t uid, gid_t gid,
                             const std::string& log, const std::string& folder) {
    // Both signals are blocked before the fork so that sigwait can collect them: one that arrives
    // early stays pending instead of being lost.
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGTERM);
    sigaddset(&waited, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &waited, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const pid_t server = ::fork();
    // A signal mask passes through fork and exec, so the child lifts the block before it becomes
    // the server.
    if (server == 0) {
        ::sigprocmask(SIG_UNBLOCK, &waited, nullptr);
        becomeServerUser(uid, gid, log);
        // Set after the change of user, which clears it: a keeper killed outright takes its server.
        ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    // If the test program ended before the death signal was set up, no signal would ever come. The
    // changed parent shows it, and the loop is then skipped for an immediate shutdown.
    for (int signal = ::getppid() == testProgram ? 0 : SIGTERM; signal != SIGTERM;) {
        if (::sigwait(&waited, &signal) != 0) signal = SIGTERM;
        // SIGCHLD alone does not prove that the server ended, so waitpid decides. The folder is
        // left in place here, which lets waitUntilReady quote the server's log.
        if (signal == SIGCHLD && ::waitpid(server, nullptr, WNOHANG) == server) ::_exit(1);
    }
    ::kill(server, SIGINT);
    ::waitpid(server, nullptr, 0);
    // The server has been waited for by now, so it no longer writes in the folder. While the test
    // program lives, removing the folder is left to it.
    std::error_code ignored;
    if (::getppid() != testProgram) std::filesystem::remove_all(folder, ignored);
    ::_exit(0);
}

void writeText(const std::string& path, const std::string& text, std::ios::openmode mode) {
    std::ofstream out(path, mode);
    out << text;
}

// Test names as database names: lower case letters, digits and '_', short enough (PostgreSQL
// keeps 63 bytes of a name) that a test's roles may be named after its database.
std::string databaseNameFor(int number) {
    // Null outside a running test; the name is then just the number, such as "t3_".
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "t" + std::to_string(number) + "_";
    if (test) name += std::string(test->test_suite_name()) + "_" + test->name();
    for (char& c : name) {
        c = static_cast<char>(std::isalnum(static_cast<unsigned char>(c)) ? std::tolower(c) : '_');
    }
    // Number 3 with suite PostgresTest and test KeepsRows gives "t3_postgrestest_keepsrows". The
    // number stands in front, so cutting long names cannot make two of them equal.
    return name.substr(0, 40);
}

// Doubles each single quote, so it's becomes 'it''s'.
std::string quotedLiteral(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

}  // namespace

PostgresServer* PostgresServer::shared(std::string* why) {
    // Kept for the whole run: after a failed start, later callers get the same reason and no
    // second attempt is made.
    static std::string reason;
    static const std::unique_ptr<PostgresServer> server = [] {
        std::unique_ptr<PostgresServer> made(new PostgresServer());
        if (!made->start(&reason)) made.reset();
        return made;
    }();
    if (!server && why) *why = reason;
    return server.get();
}

bool PostgresServer::start(std::string* why) {
    const std::string bin = serverBindir();
    if (bin.empty()) {
        *why =
            "no PostgreSQL server here (initdb and postgres in `pg_config --bindir` or "
            "/usr/lib/postgresql/*/bin): the PostgreSQL tests are skipped";
        return false;
    }
    if (!serverUser(&uid_, &gid_)) {
        *why = "no user other than root to run the PostgreSQL server as";
        return false;
    }
    owner_ = ::getpid();
    folder_ = std::make_unique<ScratchFolder>(ScratchFolder::Place::aside);
    dataFolder_ = folder_->path("data");
    socketFolder_ = folder_->path("socket");
    ScratchFolder::makeDirectory(socketFolder_);
    // initdb and the server run as this user and must create files in both folders. The data
    // folder is not made here but by initdb.
    if (::chown(folder_->path().c_str(), uid_, gid_) != 0 ||
        ::chown(socketFolder_.c_str(), uid_, gid_) != 0) {
        *why = "cannot give the PostgreSQL server's folder to its user";
        return false;
    }
    if (!initialize(bin, why)) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    // keepServer never returns, so the child cannot run on into the tests.
    if (child == 0) {
        keepServer(owner_, {bin + "/postgres", "-D", dataFolder_}, uid_, gid_, folder_->path("server.log"),
                   folder_->path());
    }
    keeper_ = child;
    return waitUntilReady(why);
}

bool PostgresServer::initialize(const std::string& bin, std::string* why) {
    // The files of a new cluster are synced by the server from its first checkpoint on; what
    // the tests rely on is fsync at each commit, which stays on.
    if (!runAs(uid_, gid_,
               {bin + "/initdb", "-D", dataFolder_, "-U", kAdmin, "--auth=trust", "-E", "UTF8", "--locale=C",
                "--no-sync"},
               folder_->path("initdb.log"))) {
        *why = "initdb failed: " + lastLines(folder_->path("initdb.log"), 3);
        return false;
    }
    // Appended after initdb's own settings, because PostgreSQL takes the last value given for a
    // name. The port is part of the socket's file name, so conninfo has to use the same folder and
    // port.
    writeText(dataFolder_ + "/postgresql.conf",
              "\nlisten_addresses = ''\nunix_socket_directories = '" + socketFolder_ +
                  "'\nport = " + std::to_string(kPort) +
                  "\nfsync = on\nsynchronous_commit = on\nshared_buffers = 16MB\n" + "max_connections = 60\n",
              std::ios::app);
    // PostgreSQL obeys the first line that matches, so the password rule must stand before the
    // general one. The plus sign means members of the role, not a role of that name. Truncating
    // drops the rules initdb wrote.
    writeText(dataFolder_ + "/pg_hba.conf",
              std::string("local all +") + kPasswordLogin + " scram-sha-256\nlocal all all trust\n",
              std::ios::trunc);
    return true;
}

bool PostgresServer::waitUntilReady(std::string* why) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string err;
    while (std::chrono::steady_clock::now() < deadline) {
        // The keeper exits as soon as the server does, so a failed start ends the wait early.
        // waitpid has then reaped it, and keeper_ is reset so that stop does not signal a process
        // number that may be reused.
        if (::waitpid(keeper_, nullptr, WNOHANG) == keeper_) {
            keeper_ = -1;
            *why = "the PostgreSQL server did not start: " + lastLines(folder_->path("server.log"), 3);
            return false;
        }
        DbError kind = DbError::none;
        if (openPostgresDatabase(conninfo("postgres"), &kind, &err)) {
            // The first connection also creates the group role that pg_hba.conf names and that
            // createPasswordRole adds its roles to.
            return execute("postgres", {std::string("CREATE ROLE ") + kPasswordLogin + " NOLOGIN"}, why);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *why = "the PostgreSQL server did not answer within a minute: " + err;
    return false;
}

// SIGTERM makes the keeper shut the server down and wait for it, so once waitpid returns here the
// server has ended. A second call does nothing.
void PostgresServer::stop() {
    if (keeper_ <= 0) return;
    ::kill(keeper_, SIGTERM);
    ::waitpid(keeper_, nullptr, 0);
    keeper_ = -1;
}

PostgresServer::~PostgresServer() {
    if (::getpid() != owner_) {
        // A forked child of the test program ending: the server and its folder are not its own.
        (void)folder_.release();
        return;
    }
    // Members are destroyed after this body, so the server has stopped before its folder goes.
    stop();
}

std::string PostgresServer::conninfo(const std::string& database, const std::string& user) const {
    return "host=" + socketFolder_ + " port=" + std::to_string(kPort) + " dbname=" + database +
           " user=" + user;
}

bool PostgresServer::execute(const std::string& database, const std::vector<std::string>& statements,
                             std::string* err) {
    DbError kind = DbError::none;
    std::unique_ptr<Database> db = openPostgresDatabase(conninfo(database), &kind, err);
    if (!db) return false;
    // All statements share one connection; the first failure ends the run, and its SQL is put
    // before the error text.
    for (const std::string& sql : statements) {
        if (db->run(sql, {}, nullptr, err) != DbError::none) {
            *err = sql + ": " + *err;
            return false;
        }
    }
    return true;
}

std::string PostgresServer::createDatabase(std::string* err) {
    // The name can go into the SQL unquoted: it begins with a letter and holds only lower case
    // letters, digits and '_'.
    const std::string name = databaseNameFor(++databases_);
    if (!execute("postgres", {"CREATE DATABASE " + name}, err)) return {};
    return name;
}

bool PostgresServer::dropDatabase(const std::string& name, std::string* err) {
    // FORCE ends connections still open to the database, which would otherwise make the drop fail.
    return execute("postgres", {"DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"}, err);
}

bool PostgresServer::createPasswordRole(const std::string& name, const std::string& password,
                                        std::string* err) {
    // Membership in kPasswordLogin is what makes the server ask this role for its password. The
    // role's name is not quoted, so it must be a plain SQL identifier.
    return execute(
        "postgres",
        {"CREATE ROLE " + name + " LOGIN PASSWORD " + quotedLiteral(password) + " IN ROLE " + kPasswordLogin},
        err);
}

void PostgresTest::SetUp() {
    std::string why;
    server_ = PostgresServer::shared(&why);
    if (!server_) {
        // GTEST_SKIP returns from SetUp, so no database is made.
        GTEST_SKIP() << why;
    }
    database_ = server_->createDatabase(&why);
    ASSERT_FALSE(database_.empty()) << why;
}

void PostgresTest::TearDown() {
    std::string err;
    // TearDown runs after a skipped or failed SetUp too, when there may be no server or no
    // database to drop.
    if (server_ && !database_.empty()) {
        EXPECT_TRUE(server_->dropDatabase(database_, &err)) << err;
    }
}
