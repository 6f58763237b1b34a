#pragma once
// What a CSV log written without the ledger holds, put into the ledger: its issued cap codes and
// the pagers they went to, so that the books refuse them from then on. `series --resume LOG`
// imports its log first; `ledger import LOG.csv` does it by hand.

#include <cstdint>
#include <string>

#include "image_tool/command_info.h"
#include "ledger/ledger.h"

struct LogImport {
    int added = 0;            ///< hand-outs added to the books
    int already = 0;          ///< in the books before (the log was imported already)
    std::string order;        ///< the order of the log's own, when any went there
    bool unreadable = false;  ///< the log could not be read, or is not a log
};

/// Reads the log (this version's columns or the first version's) and records each issued cap
/// code as a settled hand-out: in the order `orderId` at the position its stepping gives the
/// code (a series that resumes its log), else in the log's own order, "imported logs 1:A1".
/// Refused, naming the holder, when another pager holds one of its cap codes; the rows before
/// it stay imported, and importing again adds only what is missing.
LedgerResult importLog(Ledger& books, const std::string& path, std::int64_t orderId, LogImport* out,
                       std::string* err);

extern const CommandInfo kLedgerImportCommand;
