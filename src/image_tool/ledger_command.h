#pragma once
// ledger: the books themselves: init, status, release, export --csv, import.

#include "image_tool/command_info.h"

extern const CommandInfo kLedgerCommand;
