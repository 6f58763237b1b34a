#pragma once
// The books in a PostgreSQL database, for several PCs, through libpq. The connection string
// names the server and the database; the password comes from where libpq looks for it (the PG*
// variables, ~/.pgpass, a service file), never from the command line.

#include <memory>
#include <string>

#include "ledger/database.h"

/// Connects; null, with the reason (never with a password in it) and its kind, when it cannot.
std::unique_ptr<Database> openPostgresDatabase(const std::string& conninfo, DbError* why, std::string* err);
