// chooseLedger: where the books are kept, from the option, the environment and the defaults.

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "ledger/connection_string.h"
#include "ledger/ledger.h"

namespace {

// Joins a relative path to the current folder, so that the target names the same file wherever the
// process goes later. In /srv, "./a.db" becomes "/srv/a.db" and "../a.db" becomes "/srv/../a.db".
// If getcwd fails, the path comes back relative.
std::string absolutePath(const std::string& path) {
    if (path.starts_with('/')) return path;
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) return path;
    return std::string(here) + "/" + (path.starts_with("./") ? path.substr(2) : path);
}

/// The default file: under XDG_DATA_HOME when it is an absolute path (the XDG rule), else
/// under HOME.
bool defaultFile(const LedgerEnvironment& env, std::string* path, std::string* err) {
    const char* data = env("XDG_DATA_HOME");
    // Unset, empty and relative values are all passed over, and HOME decides.
    if (data != nullptr && data[0] == '/') {
        *path = std::string(data) + "/rv417k/ledger.sqlite";
        return true;
    }
    const char* home = env("HOME");
    if (home == nullptr || home[0] != '/') {
        *err =
            "no ledger: neither XDG_DATA_HOME nor HOME names a folder (--ledger FILE names one, "
            "--no-ledger keeps no books)";
        return false;
    }
    *path = std::string(home) + "/.local/share/rv417k/ledger.sqlite";
    return true;
}

// from names where the value came from and is used in messages only. *out is filled only when the
// answer is true.
bool locationOf(const std::string& value, const std::string& from, LedgerLocation* out, std::string* err) {
    if (value.empty()) {
        *err =
            from + " is empty: it names the ledger (a file, or postgresql://...); --no-ledger keeps no books";
        return false;
    }
    const ConnectionForm form = connectionFormOf(value);
    if (form == ConnectionForm::notPostgres) {
        out->kind = LedgerLocation::Kind::sqlite;
        out->target = absolutePath(value);
        out->shown = "SQLite " + out->target;
        return true;
    }
    // Tested before anything is stored, since shown repeats a PostgreSQL value in full.
    if (carriesPassword(value, form)) {
        // The value itself is not repeated: it holds the password.
        *err = from +
               " holds a password: a password belongs in ~/.pgpass (or PGPASSFILE, or a service "
               "file), never in the connection string";
        return false;
    }
    out->kind = LedgerLocation::Kind::postgresql;
    out->target = value;
    out->shown = "PostgreSQL " + value;
    return true;
}

}  // namespace

bool chooseLedger(const std::optional<std::string>& option, bool noLedger, const LedgerEnvironment& env,
                  LedgerLocation* out, std::string* err) {
    *out = LedgerLocation{};
    if (noLedger) {
        if (option) {
            *err = "--ledger and --no-ledger together: choose one";
            return false;
        }
        // *out was reset above, and its Kind::none is the answer: no books are kept.
        return true;
    }
    if (option) return locationOf(*option, "--ledger", out, err);
    // A variable that is set but empty is refused by locationOf, not taken as unset, so it does
    // not fall through to the default file.
    if (const char* named = env("RV417K_LEDGER"); named != nullptr) {
        return locationOf(named, "RV417K_LEDGER", out, err);
    }
    std::string path;
    // The default goes through locationOf as well, which gives it the same kind and shown text as
    // a file named by hand.
    return defaultFile(env, &path, err) && locationOf(path, "the default ledger", out, err);
}
