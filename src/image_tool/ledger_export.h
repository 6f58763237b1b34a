#pragma once
// ledger export --csv: the books' attempts as the CSV log writes them.

#include <string>
#include <vector>

#include "image_tool/command_info.h"
#include "ledger/ledger.h"

/// The log's header and one row per attempt, in the CSV log's columns.
std::string attemptsAsLog(const std::vector<LedgerAttempt>& attempts);

extern const CommandInfo kLedgerExportCommand;
