#pragma once
// The books in a SQLite file on this PC: WAL, a busy timeout, durable at every commit.

#include <memory>
#include <string>

#include "ledger/database.h"

/// Opens or creates the file (its folder made if missing); null, with the reason and its kind,
/// when it cannot, or when the file lies on a network file system (NFS, CIFS), where SQLite's
/// locks do not hold.
std::unique_ptr<Database> openSqliteDatabase(const std::string& path, DbError* why, std::string* err);
