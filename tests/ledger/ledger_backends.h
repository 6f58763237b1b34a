#pragma once
// The databases the ledger's tests run against, each as "how to open a fresh, empty ledger".
// SQLite is always there; PostgreSQL where its server can be started for the tests.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ledger/ledger.h"

struct LedgerBackend {
    const char* name;
    /// Fills the location of a ledger no test has used, with its files (if any) in `folder`;
    /// false, with the reason, when the backend cannot be tried here (the test is skipped).
    std::function<bool(const std::string& folder, LedgerLocation* out, std::string* skipped)> fresh;
};

const std::vector<LedgerBackend>& ledgerBackends();

/// For INSTANTIATE_TEST_SUITE_P: the backend's name as the test's.
std::string backendName(const LedgerBackend& backend);

/// How a test names its backend in its parameters.
void PrintTo(const LedgerBackend& backend, std::ostream* os);
