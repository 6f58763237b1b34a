#pragma once
// The ledger a command of the tool keeps its books in: --ledger, --no-ledger, RV417K_LEDGER or
// the default file, opened, with what the tool says when it cannot be.

#include <memory>
#include <string>

#include "image_tool/command_args.h"
#include "ledger/ledger.h"

/// The ledger named by the options and the process's environment; false, with the reason.
bool toolLedgerLocation(const CommandArgs& args, LedgerLocation* where, std::string* err);

/// Opens the ledger the options name (creating or migrating its schema as needed); null, with
/// the reason and the exit code: kExitUsage for a value that names no ledger (empty, with a
/// password, --no-ledger), kExitLedger for one that cannot be opened.
std::unique_ptr<Ledger> openToolLedger(const CommandArgs& args, std::string* err, int* exitCode);

/// The exit code of a ledger's answer: 0, or kExitLedger.
int exitOfLedger(LedgerResult r);
