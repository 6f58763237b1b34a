#pragma once
// What the ledger's own code needs around Database: statements with a brace list of values,
// the values of a row read back whichever way a backend gives them, and a transaction that is
// tried again when the database says so.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/database.h"
#include "ledger/ledger.h"

using DbParams = std::initializer_list<DbValue>;

/// Database::run with its values as a brace list; the message of a failure starts "the ledger: ".
DbError query(Database& db, std::string_view sql, DbParams params, std::vector<DbRow>* rows,
              std::string* err);

/// A column as an integer: a backend that answers in text gives its digits; NULL is 0.
std::int64_t intOf(const DbValue& v);
std::string textOf(const DbValue& v);
std::vector<std::uint8_t> bytesOf(const DbValue& v);
bool isNull(const DbValue& v);
/// A stored value for an optional id: NULL for 0.
DbValue idOrNull(std::int64_t id);

/// How a step inside a transaction came out.
enum class Step : std::uint8_t {
    done,
    again,  ///< the database asks for the transaction once more (busy, a race lost)
    refused,
    failed,
    unreachable,
};

/// The step a database error comes to; DbError::uniqueViolation counts as failed here.
Step stepOf(DbError e);
LedgerResult resultOf(DbError e);

/// Runs `body` in a write transaction, committed when it comes to done, and again from the
/// start (after a short pause) when it or the commit asks for it; gives up after many tries.
LedgerResult inTransaction(Database& db, const std::function<Step(std::string*)>& body, std::string* err);

/// UTC now as ISO 8601 with its offset, as the CSV log writes it: 2026-05-01T09:14:03+00:00.
std::string ledgerTimeNow();
