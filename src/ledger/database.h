#pragma once
// One connection to the database that holds the books, as the code above it sees it: statements
// with their values as parameters ($1, $2, ... in the text, never spliced into it), rows of plain
// values, and a transaction. Two implementations: SQLite, a file on this PC, and PostgreSQL
// through libpq, for several PCs. The schema and every statement above this are written once,
// in the SQL both of them speak.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// A parameter's or a column's value: NULL, an integer, text, or bytes (an image).
using DbValue = std::variant<std::monostate, std::int64_t, std::string, std::vector<std::uint8_t>>;
using DbRow = std::vector<DbValue>;

/// What a failed call came to, as the code above tells them apart.
enum class DbError : std::uint8_t {
    none,
    uniqueViolation,  ///< a unique constraint of the schema said no (a cap code handed out already)
    retry,        ///< busy past the timeout, a serialization failure or a deadlock: try the transaction again
    unreachable,  ///< the connection is gone or cannot be made; the books cannot be kept now
    denied,       ///< the role or the file's rights do not allow it
    other,
};

enum class DbDialect : std::uint8_t { sqlite, postgresql };

class Database {
  public:
    virtual ~Database() = default;
    virtual DbDialect dialect() const = 0;

    /// Runs one statement with its values bound to $1, $2, ...; the rows it gives (RETURNING or a
    /// SELECT) are appended to *rows when rows is not null. On failure the message is in *err,
    /// never with a password in it.
    virtual DbError run(std::string_view sql, std::span<const DbValue> params, std::vector<DbRow>* rows,
                        std::string* err) = 0;
    /// A transaction that will write: SQLite's BEGIN IMMEDIATE (so that two writers never
    /// deadlock on the upgrade), PostgreSQL's BEGIN. Durable at commit.
    virtual DbError begin(std::string* err) = 0;
    virtual DbError commit(std::string* err) = 0;
    /// Never fails in a way the caller could act on; after an error it ends the transaction.
    virtual void rollback() = 0;
};
