#include "ledger/ledger_backends.h"

#include "support/postgres_server.h"

namespace {

bool freshSqlite(const std::string& folder, LedgerLocation* out, std::string*) {
    // A folder that is not there yet: opening the ledger makes it.
    out->kind = LedgerLocation::Kind::sqlite;
    out->target = folder + "/books/ledger.sqlite";
    out->shown = "SQLite " + out->target;
    return true;
}

/// A database of its own on the run's private server, dropped with the server at the end.
bool freshPostgres(const std::string&, LedgerLocation* out, std::string* skipped) {
    PostgresServer* server = PostgresServer::shared(skipped);
    if (server == nullptr) return false;
    const std::string database = server->createDatabase(skipped);
    if (database.empty()) return false;
    out->kind = LedgerLocation::Kind::postgresql;
    out->target = server->conninfo(database);
    out->shown = "PostgreSQL " + out->target;
    return true;
}

}  // namespace

const std::vector<LedgerBackend>& ledgerBackends() {
    static const std::vector<LedgerBackend> backends{
        {"SQLite", freshSqlite},
        {"PostgreSQL", freshPostgres},
    };
    return backends;
}

std::string backendName(const LedgerBackend& backend) {
    return backend.name;
}

void PrintTo(const LedgerBackend& backend, std::ostream* os) {
    *os << backend.name;
}
