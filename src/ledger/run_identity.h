#pragma once
// Which process on which PC a run is, so that the books can tell a run still going from one
// that ended without a word (kill -9, a power cut): the host, the PID, and the PID's start
// time, since a PID comes round again.

#include <cstdint>
#include <string>

#include "ledger/ledger.h"

/// This PC's host name.
std::string thisHost();
/// Field 22 of /proc/PID/stat (the start time in clock ticks since boot); empty when there is
/// no such process, or only its zombie.
std::string processStartTime(std::int64_t pid);
/// This process as a bench on that port, for that run.
LedgerBench thisBench(const std::string& port, const std::string& runId, const std::string& toolVersion);
/// Whether the run is alive: on this host, and its process still there with the same start time.
bool runAlive(const std::string& host, std::int64_t pid, const std::string& pidStart);
