// Real-time reads and writes against the simulated pager at each link speed, with the other
// cores idle and then busy. For each speed and kind of run it prints the measured run length
// over the nominal one (the same run in virtual time), the lateness of the PC line's edges
// against the tick grid as the pager saw them (the bit cycles of a read, all on the grid),
// the PC's reaction to the pager's acknowledge pulses (a write, paced by the pager), and the
// failed runs, and the longest time the link was kept from polling (its own sleeps aside).
// Before each load a baseline: a bare real-time spin as long as a write's data phase, to tell
// the machine's own stalls from the link's.
//
// With the other cores idle, the same rows for the ppdev backend, through the port stand-in
// (the kernel's side of a ppdev device, answered in this process): besides, the driver
// requests per tick and the time each takes here, and the margin: the largest delay added to
// every request at which a write still passes every one of its runs.
//
//   bench_link_timing [--runs N] [--speeds 012] [--strategy default|plain|lock|fifo-edge|rest]
//                     [--idle-only | --busy-only] [--reads-only | --writes-only] [--stalls]
//                     [--ack-us N] [--ppdev-speeds 2] [--margin-runs N]
//
//   bench_link_timing --parallel N [--runs N] [--speeds 2] [--reads-only | --writes-only]
//                     [--claim-folder DIR]
//
// --parallel N runs, in each of --runs rounds, N transfers one at a time and then the same N at
// once, each in a process of its own as the transfers of a depot PC are, on the processors
// `taskset` gives the bench: failures, length over nominal and edge lateness for both, and how
// long the transfers that found no free processor waited for one. Their processor claims are
// made where the programs make theirs, beside every other transfer on the machine, or in DIR.
//
// --ack-us sets the width of the pager's acknowledge pulses of a write (how long a stall of
// the link it survives). --ppdev-speeds "" leaves out the ppdev rows, --margin-runs 0 the
// margin (default: as many runs as --runs).
//
// The default strategy is the program's own. Exit status 1 when a run failed with the other
// cores idle.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "link/link_timing.h"
#include "link/read_protocol.h"
#include "link/status_area.h"
#include "link/write_protocol.h"
#include "platform/monotonic_link_clock.h"
#include "platform/port_table.h"
#include "platform/ppdev_port_lines.h"
#include "platform/processor_claims.h"
#include "platform/speaker.h"
#include "shell/lifecycle.h"
#include "sim/factory_eeprom.h"
#include "sim/sim_port_lines.h"
#include "standin/port_standin.h"
#include "support/virtual_clock.h"

namespace {

struct Options {
    int runs = 20;
    int ackMicros = 0;  ///< the pager's acknowledge pulse of a write, 0: its own
    std::string speeds = "012";
    std::string strategy = "default";
    bool idle = true, busy = true;
    bool reads = true, writes = true;
    bool stalls = false;  ///< print every run's longest stall, not only the failed ones'
    std::string ppdevSpeeds = "2";
    int marginRuns = -1;  ///< -1: as many as runs
    int parallel = 0;     ///< transfers at once; 0: the rows above instead
    std::string claimFolder;
};

constexpr const char* kBenchDevice = "/dev/rv417k-bench-standin";

/// What stands behind LPT1: the simulated port, or the ppdev backend on the port stand-in,
/// with `delay` ns added to every driver request.
struct Backend {
    bool ppdev = false;
    std::int64_t delay = 0;
};

std::string gClaimFolder;  ///< where the runs claim their processors; empty: the system's folder

LinkClockOptions clockOptions(const std::string& strategy) {
    LinkClockOptions o;  // the program's own: real-time, locked, only long pauses sleep
    o.claimFolder = gClaimFolder;
    if (strategy == "plain") {
        o.realTime = false;
        o.lockMemory = false;
    } else if (strategy == "lock") {
        o.realTime = false;
    } else if (strategy == "fifo-edge") {  // sleep to just before every tick edge waited for
        o.sleepAbove = o.sleepMargin = 150'000;
    } else if (strategy == "rest") {  // never move to another processor: rests only
        o.moveAfter = INT64_MAX;
    }
    return o;
}

enum class Kind { read, write };

struct Run {
    bool ok = false;
    std::string status;  ///< the status area after the run
    std::int64_t length = 0;
    std::vector<std::int64_t> lateness;    ///< ns, per PC edge measured
    long long ioctls = 0, ioctlNanos = 0;  ///< the ppdev backend's driver requests in the run
};

int gAckMicros = 0;

/// The width of the pager's acknowledge pulses of a write in this run.
std::int64_t ackWidth() {
    return gAckMicros > 0 ? std::int64_t{gAckMicros} * 1000 : PagerTiming{}.ackWidth;
}

/// An App on `clock` with the simulated pager on LPT1, after start-up. Through the stand-in the
/// pager keeps its own time, as a device would: the monotonic clock, or a virtual clock.
struct BenchApp {
    std::unique_ptr<App> app = std::make_unique<App>();
    PortTable ports;
    std::unique_ptr<ScopedStandin> standin;
    SimulatedPager* pager;

    BenchApp(LinkClock* clock, std::uint8_t speed, Backend backend, bool virtualTime) {
        if (backend.ppdev) {
            standin = std::make_unique<ScopedStandin>(StandinConfig{.ppdevPath = kBenchDevice,
                                                                    .ioctlDelay = backend.delay,
                                                                    .clock = virtualTime ? clock : nullptr});
            pager = &(*standin)->pager();
            ports.ports[0] = PortEntry{
                .address = 0x0378, .lines = std::make_unique<PpdevPortLines>(kBenchDevice), .name = "ppdev"};
        } else {
            auto lines = std::make_unique<SimPortLines>(clock, PagerFault::none, 0, "");
            pager = &lines->pager();
            ports.ports[0] = PortEntry{.address = 0x0378, .lines = std::move(lines), .name = "sim"};
        }
        pager->recordHistory(16384);
        pager->timing.ackWidth = ackWidth();
        app->platform.clock = clock;
        app->platform.ports = &ports;
        startUp(*app, LinkSwitches{.portIndex = 0, .speedIndex = speed});
        app->working.bytes = factoryEeprom();  // so that a write leaves a readable pager
        if (standin) (*standin)->clearReport();
    }
};

Run runOnce(LinkClock* clock, Kind kind, std::uint8_t speed, Backend backend = {}, bool virtualTime = false) {
    BenchApp b(clock, speed, backend, virtualTime);
    App& app = *b.app;
    SimulatedPager& pager = *b.pager;
    pager.clearHistory();
    Run r;
    const std::int64_t start = clock->now();
    if (kind == Kind::read) {
        app.link.state = LinkState::idle;
        readPager(app);
        r.ok = app.link.state == LinkState::readAccepted;
    } else {
        app.link.state = LinkState::idle;
        writePager(app);
        r.ok = app.link.state == LinkState::idle;
    }
    r.length = clock->now() - start;
    r.status = statusAreaText(app.screen.text.bytes);
    if (b.standin) {
        r.ioctls = (*b.standin)->report().ioctls;
        r.ioctlNanos = (*b.standin)->report().ioctlNanos;
    }

    const auto& pc = pager.pcEdges();
    if (kind == Kind::read) {
        // The last 4096 edges are the bit cycles. Each is due on the fourth tick edge after the
        // one before it, where its countdown of 4 was set.
        const std::size_t first = pc.size() > 4096 ? pc.size() - 4096 : 0;
        for (std::size_t i = first + 1; i < pc.size(); ++i) {
            std::int64_t due = tickEdgeTime(app.link, tickEdgeAt(app.link, pc[i - 1].t) + 4);
            // A countdown set just before an edge and the line driven just after it.
            if (pc[i].t < due) due = tickEdgeTime(app.link, tickEdgeAt(app.link, pc[i - 1].t) + 3);
            r.lateness.push_back(pc[i].t - due);
        }
    } else {
        // From the end of each acknowledge pulse (the pager's line going high) to the PC's
        // next edge, where the next bit changes the line.
        const auto& line = pager.lineChanges();
        std::size_t j = 0;
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            if (!line[i].high) continue;
            while (j < pc.size() && pc[j].t < line[i].t) ++j;
            if (j < pc.size() && pc[j].t < line[i + 1].t) r.lateness.push_back(pc[j].t - line[i].t);
        }
    }
    return r;
}

std::int64_t nominalLength(Kind kind, std::uint8_t speed, Backend backend = {}) {
    VirtualClock v;
    v.pollStep = 50;
    return runOnce(&v, kind, speed, backend, true).length;
}

double percentile(std::vector<std::int64_t>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    return static_cast<double>(v[i]) / 1000.0;
}

/// The machine itself: a bare poll of the clock at real-time priority, in spins as long as a
/// write's data phase, as many as the writes measured. Where this sees gaps longer than the
/// pager's acknowledge pulse, writes fail about as often, whatever the link does.
void baseline(const Options& o, const char* load) {
    constexpr std::int64_t kPause = 200'000'000, kSpin = 850'000'000;
    MonotonicLinkClock clock(clockOptions(o.strategy));
    int over = 0;
    std::int64_t longest = 0;
    const int spins = o.writes ? o.runs * static_cast<int>(o.speeds.size()) : o.runs;
    for (int i = 0; i < spins; ++i) {
        clock.enterRun();
        clock.waitUntil(clock.now() + kPause);
        clock.takeLongestStall();
        const std::int64_t end = clock.now() + kSpin;
        while (clock.now() < end) {
        }
        const std::int64_t gap = clock.takeLongestStall().length;
        clock.leaveRun();
        over += gap > ackWidth() ? 1 : 0;
        longest = std::max(longest, gap);
    }
    std::printf(
        "%-5s baseline: %d bare spins of %.2f s: %d with a gap over %.0f us (the acknowledge pulse), "
        "longest gap %.2f us\n",
        load, spins, static_cast<double>(kSpin) / 1e9, over, static_cast<double>(ackWidth()) / 1000.0,
        static_cast<double>(longest) / 1000.0);
    std::fflush(stdout);
}

/// Prints one row per speed and kind; returns the failed runs.
int measure(const Options& o, const char* load, const std::string& speeds, Backend backend = {}) {
    MonotonicLinkClock clock(clockOptions(o.strategy));
    int failed = 0;
    for (char sc : speeds) {
        const auto speed = static_cast<std::uint8_t>(sc - '0');
        for (Kind kind : {Kind::read, Kind::write}) {
            if (!(kind == Kind::read ? o.reads : o.writes)) continue;
            const double nominal = static_cast<double>(nominalLength(kind, speed, backend));
            std::vector<std::int64_t> late;
            long long ioctls = 0, ioctlNanos = 0;
            double ticks = 0;
            double ratioMin = 1e9, ratioMax = 0, ratioSum = 0;
            int fails = 0, measured = 0;
            std::int64_t stall = 0;
            for (int i = 0; i < o.runs; ++i) {
                Run r = runOnce(&clock, kind, speed, backend);
                const LinkClockStall longest = clock.takeLongestStall();
                stall = std::max(stall, longest.length);
                if (!r.ok || o.stalls) {
                    fails += r.ok ? 0 : 1;
                    std::printf("      %s run: \"%s\", longest stall %.1f us, %.3f s into the run (%s)%s\n",
                                r.ok ? "a" : "a failed", r.status.c_str(),
                                static_cast<double>(longest.length) / 1000.0,
                                static_cast<double>(longest.at) / 1e9,
                                longest.realTime ? "real-time priority" : "normal priority",
                                kind == Kind::write && longest.length > ackWidth()
                                    ? ", longer than the acknowledge pulse"
                                    : "");
                    if (!r.ok) continue;
                }
                const double ratio = static_cast<double>(r.length) / nominal;
                ratioMin = std::min(ratioMin, ratio);
                ratioMax = std::max(ratioMax, ratio);
                ratioSum += ratio;
                ++measured;
                late.insert(late.end(), r.lateness.begin(), r.lateness.end());
                ioctls += r.ioctls;
                ioctlNanos += r.ioctlNanos;
                ticks += static_cast<double>(r.length) * kTimerClockHz / (1e9 * kTickDivisors[speed]);
            }
            const double mean = measured ? ratioSum / measured : 0;
            std::printf(
                "%-5s /S%d %-5s%s runs %2d  length/nominal %.5f (%.5f..%.5f)  %s p50 %5.2f p99 %6.2f max "
                "%7.2f "
                "us"
                "  longest stall %7.2f us  failed %d\n",
                load, speed + 1, kind == Kind::read ? "read" : "write", backend.ppdev ? " ppdev" : "", o.runs,
                mean, measured ? ratioMin : 0, measured ? ratioMax : 0,
                kind == Kind::read ? "edge lateness" : "ack reaction ", percentile(late, 0.50),
                percentile(late, 0.99), percentile(late, 1.0), static_cast<double>(stall) / 1000.0, fails);
            if (backend.ppdev && ioctls > 0)
                std::printf("      driver requests: %.2f per tick, %.0f ns each in the stand-in\n",
                            static_cast<double>(ioctls) / ticks,
                            static_cast<double>(ioctlNanos) / static_cast<double>(ioctls));
            // Targets of a quiet machine: length within 0.2 % of nominal, p99 lateness under 10 us.
            const bool onTarget =
                measured && std::abs(mean - 1.0) <= 0.002 && percentile(late, 0.99) < 10.0 && fails == 0;
            if (!onTarget)
                std::printf(
                    "      off target (length within 1.000 +- 0.002, p99 under 10 us, no failed run)\n");
            std::fflush(stdout);
            failed += fails;
        }
    }
    std::printf(
        "%-5s real-time priority %s, memory %s, %d moves to another processor, %d rests at normal priority\n",
        load, clock.realTimeGranted() ? "granted" : "not used or refused",
        clock.memoryLocked() ? "locked" : "not locked", clock.moves(), clock.stepDowns());
    return failed;
}

/// The largest delay added to every driver request, in whole microseconds, at which `runs`
/// writes through the ppdev backend all pass: doubled from 8 us until a write fails, then
/// halved between the last delay that passed and the first that did not. A failed run in
/// which the machine kept the link from polling for longer than the acknowledge pulse, on top
/// of the two delayed requests that may come between two looks at the clock, is put down to
/// the machine and run again; a fifth of the runs at most, since failures that keep coming
/// are the delay's.
void margin(const Options& o, std::uint8_t speed, int runs) {
    MonotonicLinkClock clock(clockOptions(o.strategy));
    const auto passes = [&](int micros) {
        int again = 0;
        for (int i = 0; i < runs; ++i) {
            clock.takeLongestStall();
            const Run r =
                runOnce(&clock, Kind::write, speed, Backend{.ppdev = true, .delay = micros * 1000LL});
            const LinkClockStall stall = clock.takeLongestStall();
            if (r.ok) continue;
            if (stall.length > ackWidth() + 2 * micros * 1000LL && again < runs / 5) {
                ++again;
                --i;
                continue;
            }
            std::printf("      +%d us: run %d failed, \"%s\", longest stall %.1f us\n", micros, i + 1,
                        r.status.c_str(), static_cast<double>(stall.length) / 1000.0);
            std::fflush(stdout);
            return false;
        }
        std::printf("      +%d us: %d of %d writes passed (%d runs again after a stall of the machine)\n",
                    micros, runs, runs, again);
        std::fflush(stdout);
        return true;
    };
    int passed = 0, failed = 8;
    while (failed <= 1024 && passes(failed)) {
        passed = failed;
        failed *= 2;
    }
    while (failed - passed > 1) {
        const int mid = (passed + failed) / 2;
        (passes(mid) ? passed : failed) = mid;
    }
    std::printf(
        "idle  /S%d write ppdev margin: %d of %d writes pass with up to %d us added to every driver "
        "request; %d us fails\n",
        speed + 1, runs, runs, passed, failed);
    std::fflush(stdout);
}

/// What a transfer of --parallel sends back from its process: this, then `edges` latenesses.
struct TransferReport {
    int ok = 0;
    std::int64_t length = 0, waited = 0, stall = 0;
    std::uint32_t edges = 0;
};

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

/// One transfer in a process of its own, with the program's own clock; returns the read end of
/// the pipe its report comes through.
int startTransfer(const Options& o, Kind kind, std::uint8_t speed, pid_t* pid) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    std::fflush(stdout);
    *pid = ::fork();
    if (*pid == 0) {
        ::close(fds[0]);
        MonotonicLinkClock clock(clockOptions(o.strategy));
        const Run r = runOnce(&clock, kind, speed);
        const TransferReport report{.ok = r.ok ? 1 : 0,
                                    .length = r.length - clock.processorWait(),  // the run itself
                                    .waited = clock.processorWait(),
                                    .stall = clock.takeLongestStall().length,
                                    .edges = static_cast<std::uint32_t>(r.lateness.size())};
        const bool sent = writeAll(fds[1], &report, sizeof report) &&
                          writeAll(fds[1], r.lateness.data(), r.lateness.size() * sizeof(std::int64_t));
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    if (*pid < 0) {
        ::close(fds[0]);
        return -1;
    }
    return fds[0];
}

/// The transfers of one side of --parallel: one at a time, or at once.
struct Side {
    int runs = 0, failed = 0, waitedRuns = 0;
    double ratioSum = 0, ratioMin = 1e9, ratioMax = 0;
    std::int64_t stall = 0, waitSum = 0, waitMax = 0;
    std::vector<std::int64_t> late;

    void add(const TransferReport& r, const std::vector<std::int64_t>& edges, double nominal) {
        ++runs;
        stall = std::max(stall, r.stall);
        if (r.waited > 0) {
            ++waitedRuns;
            waitSum += r.waited;
            waitMax = std::max(waitMax, r.waited);
        }
        if (!r.ok) {
            ++failed;
            return;
        }
        const double ratio = static_cast<double>(r.length) / nominal;
        ratioSum += ratio;
        ratioMin = std::min(ratioMin, ratio);
        ratioMax = std::max(ratioMax, ratio);
        late.insert(late.end(), edges.begin(), edges.end());
    }
};

/// Starts `count` transfers together and adds what each reports to `side`.
void runTogether(const Options& o, Kind kind, std::uint8_t speed, int count, double nominal, Side& side,
                 const char* what) {
    std::vector<std::pair<pid_t, int>> started;
    for (int i = 0; i < count; ++i) {
        pid_t pid = -1;
        const int fd = startTransfer(o, kind, speed, &pid);
        if (fd >= 0) started.emplace_back(pid, fd);
    }
    for (const auto& [pid, fd] : started) {
        TransferReport r;
        std::vector<std::int64_t> edges;
        bool got = readAll(fd, &r, sizeof r);
        if (got) {
            edges.resize(r.edges);
            got = readAll(fd, edges.data(), edges.size() * sizeof(std::int64_t));
        }
        ::close(fd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!got) r = TransferReport{};  // a transfer that did not report counts as failed
        side.add(r, edges, nominal);
        if (!r.ok)
            std::printf("      a failed run (%s): longest stall %.1f us\n", what,
                        static_cast<double>(r.stall) / 1000.0);
    }
}

void printSide(const char* what, std::uint8_t speed, Kind kind, Side& s) {
    const double mean = s.runs > s.failed ? s.ratioSum / (s.runs - s.failed) : 0;
    std::printf(
        "parallel /S%d %-5s %-14s runs %3d  failed %2d  length/nominal %.5f (%.5f..%.5f)  %s p50 %5.2f p99 "
        "%6.2f max %7.2f us  longest stall %7.2f us\n",
        speed + 1, kind == Kind::read ? "read" : "write", what, s.runs, s.failed, mean,
        s.runs > s.failed ? s.ratioMin : 0, s.ratioMax,
        kind == Kind::read ? "edge lateness" : "ack reaction ", percentile(s.late, 0.50),
        percentile(s.late, 0.99), percentile(s.late, 1.0), static_cast<double>(s.stall) / 1000.0);
    if (s.waitedRuns > 0)
        std::printf("      %d of %d waited for a free processor: %.2f s on average, %.2f s at most\n",
                    s.waitedRuns, s.runs, static_cast<double>(s.waitSum) / s.waitedRuns / 1e9,
                    static_cast<double>(s.waitMax) / 1e9);
    std::fflush(stdout);
}

/// --parallel: each round, N transfers one at a time, then the same N at once. Returns the
/// runs that failed at once beyond those that failed one at a time.
int measureParallel(const Options& o) {
    int extra = 0;
    for (char sc : o.speeds) {
        const auto speed = static_cast<std::uint8_t>(sc - '0');
        for (Kind kind : {Kind::read, Kind::write}) {
            if (!(kind == Kind::read ? o.reads : o.writes)) continue;
            const double nominal = static_cast<double>(nominalLength(kind, speed));
            Side alone, together;
            for (int round = 0; round < o.runs; ++round) {
                for (int i = 0; i < o.parallel; ++i)
                    runTogether(o, kind, speed, 1, nominal, alone, "one at a time");
                runTogether(o, kind, speed, o.parallel, nominal, together, "at once");
            }
            printSide("one at a time", speed, kind, alone);
            const std::string atOnce = std::to_string(o.parallel) + " at once";
            printSide(atOnce.c_str(), speed, kind, together);
            extra += std::max(0, together.failed - alone.failed);
        }
    }
    return extra;
}

int runParallel(const Options& o) {
    cpu_set_t mine;
    ::sched_getaffinity(0, sizeof mine, &mine);
    gClaimFolder = o.claimFolder;
    const std::string folder = o.claimFolder.empty() ? ProcessorClaims::systemFolder() : o.claimFolder;
    std::printf("%d transfers at once beside the same one at a time, on %d processors, claims in %s\n",
                o.parallel, CPU_COUNT(&mine), folder.c_str());
    baseline(o, "idle");
    return measureParallel(o) == 0 ? 0 : 1;
}

/// Threads that keep every other core busy while they live.
class BusyCores {
  public:
    BusyCores() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency()) - 1;
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile std::uint64_t x = 0;
                while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
            });
    }
    ~BusyCores() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }
    std::size_t count() const { return threads_.size(); }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            o.runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--speeds" && i + 1 < argc) {
            o.speeds = argv[++i];
        } else if (a == "--strategy" && i + 1 < argc) {
            o.strategy = argv[++i];
        } else if (a == "--ack-us" && i + 1 < argc) {
            o.ackMicros = std::atoi(argv[++i]);
        } else if (a == "--ppdev-speeds" && i + 1 < argc) {
            o.ppdevSpeeds = argv[++i];
        } else if (a == "--margin-runs" && i + 1 < argc) {
            o.marginRuns = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--parallel" && i + 1 < argc) {
            o.parallel = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--claim-folder" && i + 1 < argc) {
            o.claimFolder = argv[++i];
        } else if (a == "--reads-only") {
            o.writes = false;
        } else if (a == "--writes-only") {
            o.reads = false;
        } else if (a == "--stalls") {
            o.stalls = true;
        } else if (a == "--idle-only") {
            o.busy = false;
        } else if (a == "--busy-only") {
            o.idle = false;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--speeds 012] [--strategy default|plain|lock|fifo-edge|rest] "
                         "[--idle-only | --busy-only] [--reads-only | --writes-only] [--stalls] [--ack-us N] "
                         "[--ppdev-speeds 2] [--margin-runs N]\n"
                         "       %s --parallel N [--runs N] [--speeds 2] [--reads-only | --writes-only] "
                         "[--claim-folder DIR]\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    std::printf("link timing against the simulated pager, strategy %s, %d runs per row\n", o.strategy.c_str(),
                o.runs);
    gAckMicros = o.ackMicros;
    if (o.parallel > 0) return runParallel(o);
    int idleFailures = 0;
    if (o.idle) {
        baseline(o, "idle");
        idleFailures = measure(o, "idle", o.speeds);
        if (!o.ppdevSpeeds.empty()) {
            std::printf("idle  ppdev backend through the port stand-in (%s)\n", kBenchDevice);
            idleFailures += measure(o, "idle", o.ppdevSpeeds, Backend{.ppdev = true});
            const int runs = o.marginRuns < 0 ? o.runs : o.marginRuns;
            if (runs > 0 && o.writes) margin(o, static_cast<std::uint8_t>(o.ppdevSpeeds.back() - '0'), runs);
        }
    }
    if (o.busy) {
        BusyCores busy;
        std::printf("busy: %zu threads spinning on the other cores\n", busy.count());
        baseline(o, "busy");
        measure(o, "busy", o.speeds);
    }
    return idleFailures == 0 ? 0 : 1;
}
