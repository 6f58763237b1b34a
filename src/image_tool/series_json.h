#pragma once
// series --json: one JSON object for each pager, on a line of its own, written as soon as the
// pager is done with, so that a program reading the output follows the series as it goes.
// Every key is present; one without a value is null.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger.h"

struct SeriesPagerReport {
    int pager = 0;      ///< its number in the order, as the prompt counted it
    std::string order;  ///< empty: no ledger
    std::string port;   ///< "LPT1"
    std::optional<std::uint32_t> serial;
    std::vector<SlotCode> codes;  ///< the cap codes it was given; empty: none
    std::string result;           ///< written, refused, failed, differs, interrupted
    int attempts = 0;
    std::string backup, stage, reason;
    bool writeBegan = false, dataPhaseBegan = false;
    int programmed = 0;  ///< pagers of the order programmed after it
    int count = 0;       ///< the pagers asked for; 0: no end
};

/// The pager's object, on one line, with its line break.
std::string seriesPagerLine(const SeriesPagerReport& r);
