// The SQLite file as the books need it: durable at every commit, its folder made private, and
// refused where its locks would not hold.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ledger/ledger.h"
#include "ledger/ledger_world.h"
#include "ledger/network_file_system.h"
#include "ledger/sqlite_database.h"
#include "support/scratch_folder.h"

namespace {

// Asks over the given connection, since synchronous, foreign_keys and busy_timeout are settings of
// a connection and not of the file. An answer without rows gives a default DbValue instead of an
// access past the end.
DbValue pragma(Database& db, const char* name) {
    std::vector<DbRow> rows;
    std::string err;
    EXPECT_EQ(db.run(std::string("PRAGMA ") + name, {}, &rows, &err), DbError::none) << err;
    return rows.empty() ? DbValue{} : rows[0][0];
}

// Neither "a" nor "a/b" exists beforehand, so opening the file has to make both folders.
TEST(SqliteLedger, IsDurableAtEveryCommitInWalWithForeignKeys) {
    ScratchFolder folder(ScratchFolder::Place::aside);
    DbError why = DbError::none;
    std::string err;
    const auto db = openSqliteDatabase(folder.path("a/b/ledger.sqlite"), &why, &err);
    ASSERT_NE(db, nullptr) << err;
    EXPECT_EQ(pragma(*db, "synchronous"), DbValue{std::int64_t{2}}) << "FULL";
    EXPECT_EQ(pragma(*db, "journal_mode"), DbValue{std::string("wal")});
    EXPECT_EQ(pragma(*db, "foreign_keys"), DbValue{std::int64_t{1}});
    EXPECT_GE(std::get<std::int64_t>(pragma(*db, "busy_timeout")), 5000);
    for (const char* made : {"a", "a/b"}) {
        struct stat st {};
        ASSERT_EQ(stat(folder.path(made).c_str(), &st), 0) << made;
        // The mask strips the file type bits from st_mode and leaves the permissions: owner only,
        // for the outer folder as well as the inner one.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}

// Opening a FIFO can block until another process opens its other end, so a plain open could hang
// this test. "file/ledger.sqlite" fails in another way: its parent is a regular file, so no folder
// can be made there.
TEST(SqliteLedger, RefusesWhatIsNotAFileWithoutWaitingOnIt) {
    ScratchFolder folder(ScratchFolder::Place::aside);
    ASSERT_EQ(mkfifo(folder.path("fifo").c_str(), 0600), 0);
    ScratchFolder::makeDirectory(folder.path("folder"));
    ScratchFolder::writeFile(folder.path("file"), "x");
    for (const char* name : {"fifo", "folder", "file/ledger.sqlite"}) {
        DbError why = DbError::none;
        std::string err;
        EXPECT_EQ(openSqliteDatabase(folder.path(name), &why, &err), nullptr) << name;
        EXPECT_NE(err.find(folder.path()), std::string::npos) << name << ": " << err;
    }
}

TEST(SqliteLedger, NamesTheNetworkFileSystemsWhereItsLocksDoNotHold) {
    // An empty name stands for a file system that is not one of the network kinds. CIFS appears
    // twice because a 64-bit long can hold its number as 4283649346 or, sign-extended from 32
    // bits, as -11317950, and both must be known.
    const struct {
        long type;
        const char* name;
    } kTypes[] = {
        {0x6969, "NFS"},
        {static_cast<long>(0xFF534D42), "CIFS"},
        {static_cast<long>(static_cast<std::int32_t>(0xFF534D42)), "CIFS"},  // a signed f_type
        {static_cast<long>(0xFE534D42), "SMB2"},
        {0x517B, "SMB"},
        {0xEF53, ""},      // ext4
        {0x01021994, ""},  // tmpfs
    };
    for (const auto& t : kTypes) EXPECT_EQ(networkFileSystemName(t.type), t.name) << std::hex << t.type;
    EXPECT_EQ(networkFileSystemOf("/tmp"), "");
}

// The second init, under another tool version, succeeds but adds no row. The single row still says
// "1.0", the version that made the schema.
TEST(SqliteLedger, AnOpenLedgerIsNotMadeAgainNorItsSchemaMigratedTwice) {
    ScratchFolder folder(ScratchFolder::Place::aside);
    const LedgerLocation where{LedgerLocation::Kind::sqlite, folder.path("ledger.sqlite"), "SQLite"};
    std::string err;
    ASSERT_EQ(Ledger::init(where, &err, "1.0"), LedgerResult::ok) << err;
    ASSERT_EQ(Ledger::init(where, &err, "1.1"), LedgerResult::ok) << err;
    const auto books = Ledger::open(where, &err);
    ASSERT_NE(books, nullptr) << err;
    std::vector<DbRow> rows;
    ASSERT_EQ(books->database().run("SELECT version, tool_version FROM ledger_version", {}, &rows, &err),
              DbError::none);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], DbValue{std::string("1.0")});
}

}  // namespace
