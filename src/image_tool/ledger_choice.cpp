/*
 * Finds the ledger from the options and the environment, opens it, and turns ledger results into
 * exit codes.
 */
#include "image_tool/ledger_choice.h"

#include <cstdlib>

#include "image_tool/tool_version.h"

bool toolLedgerLocation(const CommandArgs& args, LedgerLocation* where, std::string* err) {
    return chooseLedger(
        args.ledger, args.noLedger, [](const char* name) { return std::getenv(name); }, where, err);
}

std::unique_ptr<Ledger> openToolLedger(const CommandArgs& args, std::string* err, int* exitCode) {
    LedgerLocation where;
    *exitCode = kExitUsage;
    // The exit code is set ahead of each step that may fail. It stays kExitLedger after a
    // successful open, so callers may use it only when they get null.
    if (!toolLedgerLocation(args, &where, err)) return nullptr;
    if (where.kind == LedgerLocation::Kind::none) {
        *err = "--no-ledger: this command works on the ledger";
        return nullptr;
    }
    *exitCode = kExitLedger;
    return Ledger::open(where, err, std::string(toolVersion()));
}

int exitOfLedger(LedgerResult r) {
    return r == LedgerResult::ok ? kExitOk : kExitLedger;
}
