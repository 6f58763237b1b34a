// How many hand-outs the ledger gives a second, each with its settlement and durable at its
// commit, from one process and from eight at once on one order: SQLite beside PostgreSQL (a
// private server, as the tests start it), with the ratios between them measured in the same run.
//
// Fails (exit 1) when a cap code is handed out twice or one is lost, or a process fails.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/run_identity.h"
#include "support/postgres_server.h"
#include "support/scratch_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHandOuts = 400;  ///< in all, for one process as for eight
constexpr std::uint32_t kStart = 500000;

/// One process's share of the hand-outs; true when every one was handed out and settled.
bool takeShare(const LedgerLocation& where, std::int64_t orderId, int process, int processes) {
    std::string err;
    const auto books = Ledger::open(where, &err);
    if (books == nullptr) {
        std::fprintf(stderr, "bench_ledger: %s\n", err.c_str());
        return false;
    }
    HandOutRequest r;
    r.bench = thisBench("LPT" + std::to_string(process + 1), "bench", "bench");
    r.codesOf = [](std::int64_t s) {
        return std::vector<SlotCode>{{0, 0, kStart + static_cast<std::uint32_t>(s)}};
    };
    for (int i = process; i < kHandOuts; i += processes) {
        r.serial = static_cast<std::uint32_t>(1000000 + i);
        HandOut h;
        if (books->handOut(orderId, r, &h, &err) != LedgerResult::ok ||
            books->settle(h.id, Settlement::written, &err) != LedgerResult::ok) {
            std::fprintf(stderr, "bench_ledger: %s\n", err.c_str());
            return false;
        }
    }
    return true;
}

/// Whether the books hold kHandOuts codes, each once, none missing.
bool everyCodeOnce(Ledger& books) {
    std::vector<DbRow> rows;
    std::string err;
    const std::vector<DbValue> none;
    if (books.database().run("SELECT COUNT(DISTINCT code), COUNT(*), MIN(code), MAX(code) FROM issued_codes",
                             none, &rows, &err) != DbError::none ||
        rows.empty()) {
        return false;
    }
    const auto n = [&](std::size_t c) { return std::get<std::int64_t>(rows[0][c]); };
    return n(0) == kHandOuts && n(1) == kHandOuts && n(2) == kStart && n(3) == kStart + kHandOuts - 1;
}

/// Hand-outs per second from `processes` processes on a fresh ledger; nullopt when it failed.
std::optional<double> handOutsPerSecond(const LedgerLocation& where, int processes) {
    std::string err;
    const auto books = Ledger::open(where, &err);
    OrderState order;
    if (books == nullptr ||
        books->joinOrder(OrderPlan{"bench", {StepSlot{0, 0, kStart}}, 1, kHandOuts, "sha", "", 0}, &order,
                         &err) != LedgerResult::ok) {
        std::fprintf(stderr, "bench_ledger: %s\n", err.c_str());
        return std::nullopt;
    }
    const Clock::time_point start = Clock::now();
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = fork();
        if (pid == 0) _exit(takeShare(where, order.id, p, processes) ? 0 : 1);
        children.push_back(pid);
    }
    bool ok = true;
    for (const pid_t pid : children) {
        int status = 0;
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok || !everyCodeOnce(*books)) {
        std::fprintf(stderr, "bench_ledger: %d processes: a process failed, or a code was lost or twice\n",
                     processes);
        return std::nullopt;
    }
    return kHandOuts / seconds;
}

struct Backend {
    const char* name;
    std::optional<double> one, eight;
    std::string skipped;
};

}  // namespace

int main() {
    ScratchFolder folder(ScratchFolder::Place::aside);
    int run = 0;
    const auto sqlite = [&] {
        return LedgerLocation{LedgerLocation::Kind::sqlite,
                              folder.path("ledger-" + std::to_string(++run) + ".sqlite"), "SQLite"};
    };
    Backend backends[] = {{"SQLite", {}, {}, {}}, {"PostgreSQL", {}, {}, {}}};
    bool failed = false;
    backends[0].one = handOutsPerSecond(sqlite(), 1);
    backends[0].eight = handOutsPerSecond(sqlite(), 8);
    failed = !backends[0].one || !backends[0].eight;
    if (PostgresServer* server = PostgresServer::shared(&backends[1].skipped)) {
        for (auto* rate : {&backends[1].one, &backends[1].eight}) {
            const std::string database = server->createDatabase(&backends[1].skipped);
            if (database.empty()) break;
            const LedgerLocation pg{LedgerLocation::Kind::postgresql, server->conninfo(database),
                                    "PostgreSQL"};
            *rate = handOutsPerSecond(pg, rate == &backends[1].one ? 1 : 8);
            failed = failed || !*rate;
        }
    }
    std::printf("Hand-outs per second (%d in all, each with its settlement, durable at its commit)\n",
                kHandOuts);
    std::printf("%-12s %12s %12s %10s\n", "", "1 process", "8 processes", "8 / 1");
    for (const Backend& b : backends) {
        if (!b.one || !b.eight) {
            std::printf("%-12s %s\n", b.name,
                        b.skipped.empty() ? "failed" : ("skipped: " + b.skipped).c_str());
            continue;
        }
        std::printf("%-12s %12.1f %12.1f %10.2f\n", b.name, *b.one, *b.eight, *b.eight / *b.one);
    }
    if (backends[0].one && backends[0].eight && backends[1].one && backends[1].eight) {
        std::printf("PostgreSQL / SQLite: %.2f with 1 process, %.2f with 8\n",
                    *backends[1].one / *backends[0].one, *backends[1].eight / *backends[0].eight);
    }
    return failed ? 1 : 0;
}
