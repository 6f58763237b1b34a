/*
 * Identifies a process by host, PID and the start time that Linux's /proc gives for it. thisBench
 * fills in the three for the current process, and runAlive later reads the start time again and
 * compares.
 */
#include "ledger/run_identity.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>

std::string thisHost() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte is held back, so the zeroed buffer still ends in NUL when the name fills it.
    if (gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

std::string processStartTime(std::int64_t pid) {
    if (pid <= 0) return {};
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The name in parentheses may hold spaces and parentheses: the fields start after the last.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return {};
    std::size_t at = close + 1;
    std::string field;
    // In "7 (a) b) S 1 ..." the S is field 3, and the loop ends holding field 22; a line that runs
    // out earlier gives empty.
    for (int n = 3; n <= 22; ++n) {
        const auto start = stat.find_first_not_of(' ', at);
        if (start == std::string::npos) return {};
        at = stat.find(' ', start);
        field = stat.substr(start, at == std::string::npos ? std::string::npos : at - start);
        // A zombie's process has ended: only its parent has not yet heard.
        if (n == 3 && (field == "Z" || field == "X")) return {};
    }
    return field;
}

LedgerBench thisBench(const std::string& port, const std::string& runId, const std::string& toolVersion) {
    LedgerBench b;
    b.host = thisHost();
    b.port = port;
    b.runId = runId;
    b.pid = getpid();
    b.pidStart = processStartTime(b.pid);
    b.toolVersion = toolVersion;
    return b;
}

bool runAlive(const std::string& host, std::int64_t pid, const std::string& pidStart) {
    // An empty start time is refused first: a process that is gone also reads as empty, and the
    // two would compare equal.
    if (host != thisHost() || pidStart.empty()) return false;
    return processStartTime(pid) == pidStart;
}
