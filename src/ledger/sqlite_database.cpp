/*
 * Opens a SQLite file as a ledger and runs statements on it behind the Database interface. Opening
 * checks the folder and the path before SQLite touches the file, then sets up the connection, and
 * only then hands it to the object that will close it. Each statement is prepared, bound, stepped
 * to its end and finalized within one call, so no statement outlives run. SQLite's result codes
 * are reduced to the few DbError kinds on the way out.
 */
#include "ledger/sqlite_database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <time.h>

#include <cerrno>
#include <cstring>

#include "ledger/ledger_folder.h"
#include "ledger/network_file_system.h"

namespace {

/// The time a writer waits for another's transaction before it is told to try again.
constexpr int kBusyTimeoutMs = 10000;

DbError errorOf(int code) {
    // The low byte is the primary code and the rest refines it: SQLITE_CONSTRAINT_UNIQUE is 2067,
    // and 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
    switch (code & 0xFF) {
        case SQLITE_CONSTRAINT:
            // Compares the whole code, so it depends on setUp having turned extended result codes
            // on; a bare 19 would come out as `other`.
            return code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY
                       ? DbError::uniqueViolation
                       : DbError::other;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbError::retry;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return DbError::denied;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_FULL:
        case SQLITE_NOTADB:
            return DbError::unreachable;
        default:
            return DbError::other;
    }
}

class SqliteDatabase final : public Database {
  public:
    // Takes ownership of the connection, which the destructor closes; copying is deleted so that
    // it cannot be closed twice.
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    ~SqliteDatabase() override { sqlite3_close_v2(db_); }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    DbDialect dialect() const override { return DbDialect::sqlite; }

    // Rows are appended to what the caller's vector already holds, and those read before a failing
    // step stay there. With null `rows` the statement still runs to its end.
    DbError run(std::string_view sql, std::span<const DbValue> params, std::vector<DbRow>* rows,
                std::string* err) override {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
        // A failed prepare leaves the statement null, so there is nothing to finalize on this
        // path.
        if (rc != SQLITE_OK) return failure(rc, err);
        DbError e = bindAll(st, params, err);
        // The test of `e` comes first, so a statement whose binding failed is never stepped.
        while (e == DbError::none && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (rows != nullptr) rows->push_back(rowOf(st));
        }
        // The message is fetched before the finalize, while the connection's last error is still
        // that of this step.
        if (e == DbError::none && rc != SQLITE_DONE) e = failure(rc, err);
        sqlite3_finalize(st);
        return e;
    }

    // IMMEDIATE takes the write lock at the start, so a rival writer shows up here as `retry`. A
    // plain BEGIN would take it at the first write, where a transaction that has already read can
    // be refused without any wait.
    DbError begin(std::string* err) override { return run("BEGIN IMMEDIATE", {}, nullptr, err); }
    DbError commit(std::string* err) override { return run("COMMIT", {}, nullptr, err); }
    void rollback() override {
        // Autocommit is off only inside a transaction. SQLite ends one by itself after some
        // errors, such as a full disk, and a ROLLBACK then would itself be an error.
        if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

  private:
    DbError failure(int rc, std::string* err) const {
        if (err != nullptr) *err = sqlite3_errmsg(db_);
        // SQLITE_ERROR says little, so the connection is asked for its more exact code; other
        // codes already carry what errorOf needs.
        return errorOf(rc == SQLITE_ERROR ? sqlite3_extended_errcode(db_) : rc);
    }

    /// Values go to $1, $2, ... by name, so that one may stand in a statement more than once.
    DbError bindAll(sqlite3_stmt* st, std::span<const DbValue> params, std::string* err) const {
        // params[0] goes to $1, params[1] to $2. A parameter the statement doesn't name is an
        // error, while a name beyond the last parameter stays unbound, which SQLite reads as NULL.
        for (std::size_t i = 0; i < params.size(); ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            const int at = sqlite3_bind_parameter_index(st, name.c_str());
            if (at == 0) {
                if (err != nullptr) *err = "the statement has no " + name;
                return DbError::other;
            }
            const int rc = bindOne(st, at, params[i]);
            if (rc != SQLITE_OK) return failure(rc, err);
        }
        return DbError::none;
    }

    // SQLITE_TRANSIENT makes SQLite copy text and bytes, so the caller's value need not outlive
    // the call. A value of none of the three types is bound as NULL.
    static int bindOne(sqlite3_stmt* st, int at, const DbValue& v) {
        if (const auto* i = std::get_if<std::int64_t>(&v)) return sqlite3_bind_int64(st, at, *i);
        if (const auto* s = std::get_if<std::string>(&v)) {
            return sqlite3_bind_text64(st, at, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) {
            return sqlite3_bind_blob64(st, at, b->data(), b->size(), SQLITE_TRANSIENT);
        }
        return sqlite3_bind_null(st, at);
    }

    // Copies each column out, because SQLite's pointers hold only until the next step or finalize.
    // The type is that of the value in this row, not the one declared for the column.
    static DbRow rowOf(sqlite3_stmt* st) {
        DbRow row;
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    row.emplace_back(std::int64_t{sqlite3_column_int64(st, c)});
                    break;
                case SQLITE_BLOB: {
                    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, c));
                    // An empty blob comes as a null pointer with length 0, which makes an empty
                    // vector, distinct from NULL.
                    row.emplace_back(std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(st, c)));
                    break;
                }
                case SQLITE_NULL:
                    row.emplace_back(std::monostate{});
                    break;
                // Text, and floating-point values as SQLite writes them in text.
                // sqlite3_column_text must come before sqlite3_column_bytes, since it may convert
                // the value and so set the length.
                default: {
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    row.emplace_back(std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
                }
            }
        }
        return row;
    }

    sqlite3* db_;
};

/// A statement that SQLite answers "busy" at once, without its busy handler: the switch of a new
/// file to WAL while another process opens it too. Tried again for as long as a writer waits.
int execWaitingForLock(sqlite3* db, const char* sql) {
    int rc = SQLITE_OK;
    // Counts the pauses, 2 ms each: at most 10000 / 2 = 5000 tries, after which the last busy code
    // is returned. Any other result ends the loop at once.
    for (int waited = 0; waited < kBusyTimeoutMs; waited += 2) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) break;
        const timespec pause{0, 2000000};
        nanosleep(&pause, nullptr);
    }
    return rc;
}

/// WAL, so that readers never wait for a writer; FULL, so that a commit is on the disk when it
/// returns (a power cut loses at most the attempt in progress); foreign keys checked.
bool setUp(sqlite3* db, std::string* err) {
    // Comes before the other statements so that their errors, too, carry extended codes.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        if (execWaitingForLock(db, pragma) != SQLITE_OK) {
            *err = std::string(pragma) + ": " + sqlite3_errmsg(db);
            return false;
        }
    }
    return true;
}

/// Only a regular file (or none yet) is a ledger: a FIFO or a device would be waited on.
bool isFileOrMissing(const std::string& path, std::string* err) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISREG(st.st_mode)) return true;
    *err = path + ": not a regular file";
    return false;
}

}  // namespace

std::unique_ptr<Database> openSqliteDatabase(const std::string& path, DbError* why, std::string* err) {
    *why = DbError::other;
    const std::string folder = folderOf(path);
    if (!makeLedgerFolder(folder, err)) {
        *why = DbError::unreachable;
        return nullptr;
    }
    // Checked before the open, which would create the file.
    if (const std::string fs = networkFileSystemOf(folder); !fs.empty()) {
        *err = path + ": the folder is on " + fs +
               ", where SQLite's locks do not hold; several PCs share a PostgreSQL ledger instead "
               "(--ledger postgresql://...)";
        return nullptr;
    }
    if (!isFileOrMissing(path, err)) return nullptr;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a connection even when the open fails; it holds the message and
    // must still be closed. It is null when memory ran out, and then the text comes from the code
    // alone.
    if (rc != SQLITE_OK) {
        *err = path + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        *why = errorOf(rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (!setUp(db, err)) {
        *err = path + ": " + *err;
        sqlite3_close_v2(db);
        return nullptr;
    }
    *why = DbError::none;
    // From here the object owns the connection; the failure paths above close it themselves.
    return std::make_unique<SqliteDatabase>(db);
}
