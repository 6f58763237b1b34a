#pragma once
// The schema of the books, one text for both databases, and its versions. `open` brings an
// older schema up to this one and refuses a newer; `ledger init` does the same for an
// administrator, who holds the rights to create tables.

#include <string>

#include "ledger/database.h"
#include "ledger/ledger.h"

/// The version this build writes and reads.
constexpr int kLedgerSchemaVersion = 1;

/// The statements that bring the schema from version `from` to from + 1, in the dialect.
std::string schemaStep(int from, DbDialect dialect);

/// The schema's version: 0 when the database holds none yet.
DbError schemaVersionOf(Database& db, int* version, std::string* err);

/// Creates or migrates the schema up to kLedgerSchemaVersion, one at a time (SQLite: the write
/// transaction; PostgreSQL: an advisory lock held to its end), and refuses a newer version. A
/// schema of this version is only read: no right to create tables is needed then.
LedgerResult bringSchemaUpToDate(Database& db, const std::string& toolVersion, std::string* err);
