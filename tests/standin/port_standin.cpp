#include "standin/port_standin.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/gpio.h>
#include <linux/ppdev.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/port_lines.h"
#include "sim/pager_file.h"

// The environment of a preloaded stand-in:
//   RV417K_STANDIN_DEVICE=PATH      the path that behaves as a ppdev device
//   RV417K_STANDIN_GPIOCHIP=PATH    the path that behaves as a GPIO chip
//   RV417K_STANDIN_GPIO_CABLE=OUT:IN[,inverting]   the cable's lines (5:6)
//   RV417K_STANDIN_EEPROM=FILE      the pager's EEPROM (created with the factory image)
//   RV417K_STANDIN_PAGER_FAULT=KIND noanswer, nowake, stopack=N, noretain, keeptail
//   RV417K_STANDIN_FAULT=STAGE:ERROR  open, claim or exclusive; EACCES, EBUSY, ENODEV, ...
//   RV417K_STANDIN_DELAY_NS=N       added to every ioctl
//   RV417K_STANDIN_REPORT=FILE      the report, written at every close and at exit
//   RV417K_STANDIN_KILL=WHERE       SIGKILL at the first data bit of the first read,
//                                   write or read-back: read, write or read-back

namespace {

// Device numbers for stat to answer with: 99 is the Linux major of ppdev and 1 that of the memory
// devices.
constexpr unsigned kPpdevMajor = 99, kMemMajor = 1, kGpioMajor = 254;
// The level the data register must be back at when the port is released; another value is reported
// as a problem.
constexpr std::uint8_t kRestLevel = kDataRest;
constexpr std::uint8_t kStatusOther = 0x87;  // the status bits no cable drives
constexpr std::uint8_t kPagerLineBit = kStatusPagerLine;

struct ErrorName {
    std::string_view name;
    int value;
};
constexpr std::array kErrors{
    ErrorName{"EACCES", EACCES}, ErrorName{"EPERM", EPERM}, ErrorName{"EBUSY", EBUSY},
    ErrorName{"ENODEV", ENODEV}, ErrorName{"ENXIO", ENXIO}, ErrorName{"ENOTTY", ENOTTY},
    ErrorName{"ENOENT", ENOENT}, ErrorName{"EIO", EIO},     ErrorName{"EINVAL", EINVAL},
};

// Takes plain digits, so a sign or a blank is refused. The limit of twelve digits keeps the sum at
// 999,999,999,999 or less, far from overflow. The result is stored on success alone.
bool parseNumber(std::string_view s, long long* out) {
    if (s.empty() || s.size() > 12) return false;
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    *out = n;
    return true;
}

// Reads STAGE:ERROR, as in claim:EBUSY, which sets the stage to claim and the error to EBUSY. The
// stage is stored before the error is looked up, so on false the fault may be half set and must
// not be used.
bool parseFault(std::string_view text, StandinFault* fault) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view stage = text.substr(0, colon), error = text.substr(colon + 1);
    if (stage == "open")
        fault->stage = StandinFault::Stage::open;
    else if (stage == "claim")
        fault->stage = StandinFault::Stage::claim;
    else if (stage == "exclusive")
        fault->stage = StandinFault::Stage::exclusive;
    else
        return false;
    for (const auto& e : kErrors)
        if (e.name == error) {
            fault->error = e.value;
            return true;
        }
    return false;
}

bool parseCable(std::string_view text, StandinConfig* c) {
    constexpr std::string_view kInverting = ",inverting";
    if (text.ends_with(kInverting)) {
        c->cableInverts = true;
        text.remove_suffix(kInverting.size());
    }
    const auto colon = text.find(':');
    long long out = 0, in = 0;
    // Both numbers must name lines the chip has, and two different ones, since one line cannot
    // carry the PC's signal and the pager's at once.
    if (colon == std::string_view::npos || !parseNumber(text.substr(0, colon), &out) ||
        !parseNumber(text.substr(colon + 1), &in) || out >= c->gpioLines || in >= c->gpioLines || out == in)
        return false;
    c->gpioOut = static_cast<int>(out);
    c->gpioIn = static_cast<int>(in);
    return true;
}

// The monotonic clock, because a change of the time of day would upset the pager's pulse times and
// the delays.
std::int64_t monotonicNow() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// The first of the names that this system knows wins; with none of them the answer is 0, root's
// group.
gid_t groupId(std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (const group* g = ::getgrnam(n)) return g->gr_gid;
    return 0;
}

std::string hex(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

// Lets a caller set errno and return in one statement, the way a system call reports failure.
int failWith(int e) {
    errno = e;
    return -1;
}

// Set by tests and not owned here; while it is set, activeStandin does not look at the
// environment.
PortStandin* gTestStandin = nullptr;

// Declared ahead because environmentStandin registers it for exit, while its body calls
// environmentStandin in turn.
void finishEnvironmentStandin();

/// The stand-in of a process started with RV417K_STANDIN_* set; made at its first call.
PortStandin* environmentStandin() {
    // The static runs its initialiser once, so the environment is read at the first call and a
    // null answer is kept as well. The object is not deleted, so it is still there for calls made
    // while the process exits.
    static PortStandin* standin = []() -> PortStandin* {
        StandinConfig config;
        std::string err;
        // A setting that cannot be read ends the process: going on would run the program against a
        // device other than the one asked for.
        if (!standinConfigFromEnvironment(&config, &err)) {
            std::fprintf(stderr, "rv417k port stand-in: %s\n", err.c_str());
            std::abort();
        }
        if (config.ppdevPath.empty() && config.gpioChipPath.empty()) return nullptr;
        auto* s = new PortStandin(std::move(config));
        std::atexit(finishEnvironmentStandin);
        return s;
    }();
    return standin;
}

void finishEnvironmentStandin() {
    if (PortStandin* s = environmentStandin()) s->finish();
}

}  // namespace

bool standinConfigFromEnvironment(StandinConfig* c, std::string* err) {
    const auto var = [](const char* name) -> std::string_view {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    c->ppdevPath = var("RV417K_STANDIN_DEVICE");
    c->gpioChipPath = var("RV417K_STANDIN_GPIOCHIP");
    c->eepromPath = var("RV417K_STANDIN_EEPROM");
    c->reportPath = var("RV417K_STANDIN_REPORT");
    if (const auto v = var("RV417K_STANDIN_GPIO_CABLE"); !v.empty() && !parseCable(v, c)) {
        *err = "RV417K_STANDIN_GPIO_CABLE=" + std::string(v) + ": expected OUT:IN[,inverting]";
        return false;
    }
    if (const auto v = var("RV417K_STANDIN_PAGER_FAULT");
        !v.empty() && !parsePagerFault(v, &c->pagerFault, &c->stopAckBits)) {
        *err = "RV417K_STANDIN_PAGER_FAULT=" + std::string(v) + ": not a pager fault";
        return false;
    }
    if (const auto v = var("RV417K_STANDIN_FAULT"); !v.empty() && !parseFault(v, &c->fault)) {
        *err = "RV417K_STANDIN_FAULT=" + std::string(v) + ": expected open:, claim: or exclusive:ERROR";
        return false;
    }
    if (const auto v = var("RV417K_STANDIN_KILL"); !v.empty()) {
        static constexpr std::pair<std::string_view, StandinConfig::Kill> kKills[] = {
            {"read", StandinConfig::Kill::readData},
            {"write", StandinConfig::Kill::writeData},
            {"read-back", StandinConfig::Kill::readBackData},
        };
        const auto* k =
            std::find_if(std::begin(kKills), std::end(kKills), [&](const auto& e) { return e.first == v; });
        if (k == std::end(kKills)) {
            *err = "RV417K_STANDIN_KILL=" + std::string(v) + ": expected read, write or read-back";
            return false;
        }
        c->kill = k->second;
    }
    if (const auto v = var("RV417K_STANDIN_DELAY_NS"); !v.empty()) {
        long long n = 0;
        if (!parseNumber(v, &n)) {
            *err = "RV417K_STANDIN_DELAY_NS=" + std::string(v) + ": expected a number of nanoseconds";
            return false;
        }
        c->ioctlDelay = n;
    }
    return true;
}

// One name and value to a line in a fixed order, then a line for each problem; a run without
// problems ends at gpio-pc-line.
std::string StandinReport::text() const {
    std::string t;
    const auto line = [&t](const char* name, const std::string& value) {
        t += std::string(name) + " " + value + "\n";
    };
    line("opens", std::to_string(opens));
    line("closes", std::to_string(closes));
    line("claims", std::to_string(claims));
    line("exclusive-claims", std::to_string(exclusiveClaims));
    line("shared-claims", std::to_string(sharedClaims));
    line("releases", std::to_string(releases));
    line("line-requests", std::to_string(lineRequests));
    line("line-releases", std::to_string(lineReleases));
    // The dash keeps a value on the line when no request has been made.
    line("last-request", lastRequest.empty() ? "-" : lastRequest);
    line("ioctls", std::to_string(ioctls));
    line("data", hex(data));
    line("gpio-pc-line", gpioPcLine ? "high" : "low");
    for (const std::string& p : problems) line("problem", p);
    return t;
}

PortStandin* activeStandin() {
    return gTestStandin ? gTestStandin : environmentStandin();
}

// The caller keeps ownership and must pass null before the object goes, or later calls would use a
// dangling pointer.
void setActiveStandin(PortStandin* standin) {
    gTestStandin = standin;
}

// ---- the descriptors -----------------------------------------------------------------

struct PortStandin::File {
    enum class Kind : std::uint8_t { ppdev, chip, request };
    int fd;
    Kind kind;
    // ppdev
    bool exclusive = false, registered = false, claimed = false, wroteData = false;
    int mode = 0;
    // a line request: offsets and their settings, in request order
    std::vector<int> offsets;
};

// State of one GPIO line, kept for the life of the chip and not of a request. The level is the
// physical one; active-low is applied where values enter or leave through a request.
struct PortStandin::Line {
    bool requested = false;
    bool output = false, activeLow = false;
    std::uint64_t flags = 0;
    bool level = false;  ///< physical level driven while an output
    std::string consumer;
};

PortStandin::PortStandin(StandinConfig config)
    : config_(std::move(config)), pager_(config_.pagerFault, config_.stopAckBits) {
    lines_.resize(static_cast<std::size_t>(config_.gpioLines));
    // For a chip, busy means that someone else holds the lines. Both cable lines are therefore
    // marked as taken from the start, so line info names a consumer and requestLines finds them in
    // use by its ordinary test.
    if (config_.fault.stage == StandinFault::Stage::claim && config_.fault.error == EBUSY) {
        for (int offset : {config_.gpioOut, config_.gpioIn}) {
            Line& l = lines_[static_cast<std::size_t>(offset)];
            l.requested = true;
            l.consumer = "w1-gpio";
        }
    }
}

// Defined here, where File and Line are complete; the containers that hold them could not be
// destroyed from the header.
PortStandin::~PortStandin() = default;

// Compares the spelling of the path, so a link to the device or a relative form of its name is not
// recognised. An empty setting matches nothing, not even an empty path.
bool PortStandin::ownsPath(const char* path) const {
    if (!path) return false;
    return (!config_.ppdevPath.empty() && config_.ppdevPath == path) ||
           (!config_.gpioChipPath.empty() && config_.gpioChipPath == path);
}

bool PortStandin::ownsFd(int fd) const {
    for (const auto& f : files_)
        if (f->fd == fd) return true;
    return false;
}

// The pointer stays good while files_ grows, because the vector holds pointers to the entries.
// chipIoctl depends on that: it adds an entry while ioctl still holds a reference to another.
PortStandin::File* PortStandin::file(int fd) {
    for (const auto& f : files_)
        if (f->fd == fd) return f.get();
    return nullptr;
}

// The one source of the pager's time: a test's virtual clock when there is one, otherwise real
// time. Mixing the two would give the pager edges out of order.
std::int64_t PortStandin::now() {
    return config_.clock ? config_.clock->now() : monotonicNow();
}

void PortStandin::addedDelay() {
    // A virtual clock is moved forward; in real time the delay is spent in a loop, since a sleep
    // may last much longer than the nanoseconds asked for.
    if (config_.ioctlDelay <= 0) return;
    if (config_.clock) {
        config_.clock->waitUntil(config_.clock->now() + config_.ioctlDelay);
        return;
    }
    const std::int64_t end = monotonicNow() + config_.ioctlDelay;
    while (monotonicNow() < end) {
    }
}

// A text already noted is dropped, so misuse repeated on thousands of ioctls takes one line in the
// report.
void PortStandin::problem(std::string text) {
    for (const std::string& p : report_.problems)
        if (p == text) return;
    report_.problems.push_back(std::move(text));
}

// The two levels survive, because they are state and not counts: PPRDATA answers from
// report_.data, and releaseLines tests gpioPcLine.
void PortStandin::clearReport() {
    const std::uint8_t data = report_.data;
    const bool line = report_.gpioPcLine;
    report_ = StandinReport{};
    report_.data = data;
    report_.gpioPcLine = line;
}

void PortStandin::loadEeprom() {
    if (config_.eepromPath.empty()) return;
    std::string err;
    // A file that cannot be loaded becomes a problem in the report; the claim or line request that
    // led here succeeds all the same.
    if (!loadPagerFile(config_.eepromPath, &pager_.eeprom, &err)) problem("the pager's EEPROM: " + err);
}

void PortStandin::storeEeprom() {
    if (!pager_.eepromChanged) return;
    // The mark is cleared before the attempt, so a store that fails is reported once and not
    // repeated at the next release.
    pager_.eepromChanged = false;
    std::string err;
    if (!config_.eepromPath.empty() && !storePagerFile(config_.eepromPath, pager_.eeprom, &err))
        problem("the pager's EEPROM: " + err);
}

void PortStandin::writeReport() {
    if (config_.reportPath.empty()) return;
    std::ofstream(config_.reportPath, std::ios::trunc) << report_.text();
}

// Acts once, however often it is called. The report is written last, so that it includes the
// problems found here.
void PortStandin::finish() {
    if (finished_) return;
    finished_ = true;
    for (const auto& f : files_) {
        if (f->kind == File::Kind::ppdev && f->claimed)
            problem("the port is still claimed at exit");
        else
            problem("a descriptor of the stand-in is still open at exit");
    }
    writeReport();
}

// ---- open, close, stat -----------------------------------------------------------------

int PortStandin::open(const char* path, int flags) {
    // Whatever is not the chip's path is taken for the ppdev device, so a caller has to ask
    // ownsPath first.
    const bool chip = config_.gpioChipPath == path;
    // A failing open leaves no trace: no descriptor is made and opens is not counted.
    if (config_.fault.stage == StandinFault::Stage::open) return failWith(config_.fault.error);
    if ((flags & O_ACCMODE) != O_RDWR && !chip) problem("the ppdev device is opened without O_RDWR");
    // A descriptor of its own that no other file shares: /dev/null stands behind it.
    const int fd = realOpen("/dev/null", O_RDWR | (flags & O_CLOEXEC), 0);
    if (fd < 0) return -1;
    auto f = std::make_unique<File>();
    f->fd = fd;
    f->kind = chip ? File::Kind::chip : File::Kind::ppdev;
    files_.push_back(std::move(f));
    ++report_.opens;
    return fd;
}

int PortStandin::close(int fd) {
    // The entry leaves files_ before the real close, since the kernel may hand the same number to
    // the next open at once; a stale entry would then claim a foreign file. Descriptors that are
    // not in files_ go straight to realClose.
    File* f = file(fd);
    if (!f) return realClose(fd);
    if (f->kind == File::Kind::ppdev && f->claimed) {
        // The kernel releases it at close; the program is meant to have done so.
        problem("the port was closed while claimed");
        // The register is judged just when this claim wrote to it; a port that was claimed and
        // left alone may stand at another level.
        if (f->wroteData && report_.data != kRestLevel)
            problem("the port was released with the data register at " + hex(report_.data));
        f->claimed = false;
        claimedBy_ = -1;
        // The pager's write is kept even when the program forgot PPRELEASE, but releases is not
        // counted, so the report shows the claim without its release.
        storeEeprom();
    }
    // Needs the entry's offsets, so it comes before the erase below.
    if (f->kind == File::Kind::request) releaseLines(*f);
    // Line requests are counted in lineReleases instead, which keeps opens and closes a matching
    // pair for the device paths.
    if (f->kind != File::Kind::request) ++report_.closes;
    for (auto it = files_.begin(); it != files_.end(); ++it)
        if (it->get() == f) {
            files_.erase(it);
            // The erase has destroyed the entry and invalidated the iterator, so the loop must end
            // here.
            break;
        }
    writeReport();
    return realClose(fd);
}

int PortStandin::stat(const char* path, void* buffer) {
    auto* st = static_cast<struct stat*>(buffer);
    *st = {};
    // Without a path the answer is that of the ppdev device.
    const bool chip = path ? config_.gpioChipPath == path : false;
    const bool notAPort = config_.fault.stage == StandinFault::Stage::claim && config_.fault.error == ENOTTY;
    // A character device that its owner and group may read and write, so a permission hint can
    // name the group.
    st->st_mode = S_IFCHR | 0660;
    st->st_uid = 0;
    st->st_gid = chip ? groupId({"gpio", "plugdev"}) : groupId({"lp"});
    // A file that is no parallel port: the memory driver's major, as /dev/null has.
    st->st_rdev = notAPort ? makedev(kMemMajor, 3) : makedev(chip ? kGpioMajor : kPpdevMajor, 0);
    st->st_blksize = 4096;
    return 0;
}

int PortStandin::access(const char*, int) {
    // Permission errors show up here as well as at open. With another open fault, such as ENODEV,
    // access succeeds and the open itself fails.
    if (config_.fault.stage == StandinFault::Stage::open &&
        (config_.fault.error == EACCES || config_.fault.error == EPERM))
        return failWith(config_.fault.error);
    return 0;
}

// ---- ioctl -------------------------------------------------------------------------------

int PortStandin::ioctl(int fd, unsigned long request, void* arg) {
    File* f = file(fd);
    if (!f) return failWith(EBADF);
    // Measured in real time even under a virtual clock. The added delay comes before the request
    // is handled, so the pager sees the request at the later time.
    const std::int64_t start = monotonicNow();
    addedDelay();
    int result = 0;
    if (config_.fault.stage == StandinFault::Stage::claim && config_.fault.error == ENOTTY &&
        f->kind != File::Kind::request) {
        result = failWith(ENOTTY);  // a file that is no such device answers none of its requests
    } else {
        switch (f->kind) {
            case File::Kind::ppdev:
                result = ppdevIoctl(*f, request, arg);
                break;
            case File::Kind::chip:
                result = chipIoctl(*f, request, arg);
                break;
            case File::Kind::request:
                result = requestIoctl(*f, request, arg);
                break;
        }
    }
    // Reading the clock may change errno, so the value that belongs to the result is put aside and
    // restored last.
    const int e = errno;
    ++report_.ioctls;
    report_.ioctlNanos += monotonicNow() - start;
    errno = e;
    return result;
}

int PortStandin::ppdevIoctl(File& f, unsigned long request, void* arg) {
    auto* byte = static_cast<unsigned char*>(arg);
    // The requests that need no claim, as the kernel has them.
    switch (request) {
        case PPEXCL:
            if (f.registered) return f.exclusive ? 0 : failWith(EINVAL);
            f.exclusive = true;
            return 0;
        case PPCLAIM: {
            if (f.claimed) {
                problem("PPCLAIM of a port that this descriptor has claimed already");
                return failWith(EINVAL);
            }
            if (claimedBy_ >= 0) {
                problem("PPCLAIM while another descriptor holds the port");
                return failWith(EBUSY);
            }
            const StandinFault& fault = config_.fault;
            if (fault.stage == StandinFault::Stage::claim) return failWith(fault.error);
            if (fault.stage == StandinFault::Stage::exclusive && f.exclusive) return failWith(fault.error);
            f.registered = f.claimed = true;
            f.wroteData = false;
            claimedBy_ = f.fd;
            ++report_.claims;
            ++(f.exclusive ? report_.exclusiveClaims : report_.sharedClaims);
            loadEeprom();
            return 0;
        }
        case PPSETMODE:
        case PPSETPHASE:
        case PPSETFLAGS:
            f.mode = *static_cast<int*>(arg);
            return 0;
        case PPGETMODE:
        case PPGETPHASE:
        case PPGETFLAGS:
            *static_cast<int*>(arg) = f.mode;
            return 0;
        case PPGETMODES:
            *static_cast<unsigned*>(arg) = 1;  // PARPORT_MODE_PCSPP
            return 0;
        default:
            break;
    }
    if (!f.claimed) {
        problem("ioctl " + hex(static_cast<unsigned>(request & 0xFF)) + " on the port without a claim");
        return failWith(EINVAL);
    }
    switch (request) {
        case PPRELEASE:
            f.claimed = false;
            claimedBy_ = -1;
            ++report_.releases;
            if (f.wroteData && report_.data != kRestLevel)
                problem("the port was released with the data register at " + hex(report_.data));
            storeEeprom();
            return 0;
        case PPWDATA:
            killWhereAsked();
            report_.data = *byte;
            f.wroteData = true;
            pager_.pcLine(now(), (*byte & kDataPcLine) != 0);
            return 0;
        case PPRDATA:
            *byte = report_.data;
            return 0;
        case PPRSTATUS:
            killWhereAsked();
            *byte = pager_.pagerLine(now()) ? kStatusOther | kPagerLineBit : kStatusOther;
            return 0;
        case PPWCONTROL:
            control_ = *byte;
            return 0;
        case PPRCONTROL:
            *byte = control_;
            return 0;
        case PPFCONTROL: {
            const auto* frob = static_cast<const ppdev_frob_struct*>(arg);
            control_ = static_cast<std::uint8_t>((control_ & ~frob->mask) ^ frob->val);
            return 0;
        }
        case PPDATADIR:
        case PPYIELD:
        case PPWCTLONIRQ:
            return 0;
        case PPCLRIRQ:
            *static_cast<int*>(arg) = 0;
            return 0;
        default:
            return failWith(EINVAL);
    }
}

// ---- the GPIO chip ----------------------------------------------------------------------

namespace {
constexpr std::uint64_t kDirections = GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_OUTPUT;
constexpr std::uint64_t kBiases =
    GPIO_V2_LINE_FLAG_BIAS_PULL_UP | GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN | GPIO_V2_LINE_FLAG_BIAS_DISABLED;
constexpr std::uint64_t kDrives = GPIO_V2_LINE_FLAG_OPEN_DRAIN | GPIO_V2_LINE_FLAG_OPEN_SOURCE;
constexpr std::uint64_t kEdges = GPIO_V2_LINE_FLAG_EDGE_RISING | GPIO_V2_LINE_FLAG_EDGE_FALLING;
// A flag outside this set makes a request fail, so a new kernel flag has to be added here before a
// program can use it.
constexpr std::uint64_t kKnownFlags = GPIO_V2_LINE_FLAG_ACTIVE_LOW | kDirections | kBiases | kDrives |
                                      kEdges | GPIO_V2_LINE_FLAG_EVENT_CLOCK_REALTIME |
                                      GPIO_V2_LINE_FLAG_EVENT_CLOCK_HTE;

// The kernel's rules for the flags of one line.
bool validFlags(std::uint64_t f) {
    if (f & ~kKnownFlags) return false;
    if ((f & kDirections) == kDirections) return false;
    // Edges are watched on inputs and drive modes belong to outputs; a flag on the wrong direction
    // is refused and not ignored.
    if ((f & kEdges) && !(f & GPIO_V2_LINE_FLAG_INPUT)) return false;
    if ((f & kDrives) && !(f & GPIO_V2_LINE_FLAG_OUTPUT)) return false;
    if ((f & kDrives) == kDrives) return false;
    if ((f & kBiases) && !(f & kDirections)) return false;
    const std::uint64_t bias = f & kBiases;
    // True when no more than one bias bit is set: a single bit 100 & 011 is 0, while two bits 110
    // & 101 leave 100. No bias at all gives 0 as well.
    return (bias & (bias - 1)) == 0;
}

// The GPIO interface wants its padding to be zero, so a structure that the program forgot to clear
// is refused.
template <class T>
bool allZero(const T& padding) {
    for (const auto& p : padding)
        if (p != 0) return false;
    return true;
}

void copyName(char (&to)[GPIO_MAX_NAME_SIZE], const std::string& from) {
    // The array is passed by reference, so sizeof gives its full size. A longer name is cut to
    // leave room for the closing zero.
    std::memset(to, 0, sizeof to);
    std::memcpy(to, from.data(), std::min(from.size(), sizeof to - 1));
}
}  // namespace

void PortStandin::killWhereAsked() {
    using Kill = StandinConfig::Kill;
    using Phase = SimulatedPager::Phase;
    const Phase phase = pager_.phase();
    const bool reading = phase == Phase::readData, writing = phase == Phase::writeData;
    const bool now = (config_.kill == Kill::readData && reading && !sawWriteData_) ||
                     (config_.kill == Kill::writeData && writing) ||
                     (config_.kill == Kill::readBackData && reading && sawWriteData_);
    sawWriteData_ = sawWriteData_ || writing;
    if (now) ::kill(::getpid(), SIGKILL);
}

void PortStandin::setCablePcLine(bool physicalHigh) {
    // Comparing two truth values for inequality flips the level just when the cable inverts: an
    // output driven high through an inverting cable reaches the pager as low.
    report_.gpioPcLine = physicalHigh != config_.cableInverts;
    pager_.pcLine(now(), report_.gpioPcLine);
}

int PortStandin::chipIoctl(File&, unsigned long request, void* arg) {
    switch (request) {
        case GPIO_GET_CHIPINFO_IOCTL: {
            auto* info = static_cast<gpiochip_info*>(arg);
            const std::string& path = config_.gpioChipPath;
            copyName(info->name, path.substr(path.rfind('/') + 1));
            copyName(info->label, "rv417k stand-in");
            info->lines = static_cast<__u32>(config_.gpioLines);
            return 0;
        }
        case GPIO_V2_GET_LINEINFO_IOCTL: {
            auto* info = static_cast<gpio_v2_line_info*>(arg);
            if (!allZero(info->padding) || info->offset >= static_cast<__u32>(config_.gpioLines))
                return failWith(EINVAL);
            const __u32 offset = info->offset;
            const Line& l = lines_[offset];
            *info = {};
            info->offset = offset;
            copyName(info->name, "GPIO" + std::to_string(offset));
            copyName(info->consumer, l.consumer);
            // The flags' enumeration promotes to int: each is taken as the 64 bits of the field.
            const std::uint64_t used = l.requested ? GPIO_V2_LINE_FLAG_USED : 0;
            const std::uint64_t direction = l.output ? GPIO_V2_LINE_FLAG_OUTPUT : GPIO_V2_LINE_FLAG_INPUT;
            info->flags = used | direction | (l.flags & (GPIO_V2_LINE_FLAG_ACTIVE_LOW | kBiases));
            return 0;
        }
        case GPIO_V2_GET_LINE_IOCTL:
            return requestLines(arg);
        default:
            return failWith(EINVAL);
    }
}

// Works in two parts: the whole request is tested before a line is touched, so a refused one
// leaves the chip as it was; then the lines are set and the new descriptor is returned in req->fd.
int PortStandin::requestLines(void* arg) {
    auto* req = static_cast<gpio_v2_line_request*>(arg);
    const gpio_v2_line_config& cfg = req->config;
    if (req->num_lines == 0 || req->num_lines > GPIO_V2_LINES_MAX ||
        cfg.num_attrs > GPIO_V2_LINE_NUM_ATTRS_MAX || !allZero(req->padding) || !allZero(cfg.padding))
        return failWith(EINVAL);
    std::vector<int> offsets;
    std::vector<std::uint64_t> flags;
    std::vector<int> initial;  // -1: not given
    for (__u32 i = 0; i < req->num_lines; ++i) {
        const __u32 offset = req->offsets[i];
        if (offset >= static_cast<__u32>(config_.gpioLines)) return failWith(EINVAL);
        // A line named twice in one request is an error in the request itself, hence EINVAL and
        // not EBUSY.
        for (int o : offsets)
            if (o == static_cast<int>(offset)) return failWith(EINVAL);
        std::uint64_t f = cfg.flags;
        int value = -1;
        for (__u32 a = 0; a < cfg.num_attrs; ++a) {
            const gpio_v2_line_config_attribute& attr = cfg.attrs[a];
            if (!(attr.mask & (std::uint64_t{1} << i))) continue;
            if (attr.attr.id == GPIO_V2_LINE_ATTR_ID_FLAGS) f = attr.attr.flags;
            if (attr.attr.id == GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES) value = (attr.attr.values >> i & 1) != 0;
        }
        if (!validFlags(f)) return failWith(EINVAL);
        offsets.push_back(static_cast<int>(offset));
        flags.push_back(f);
        initial.push_back(value);
    }
    for (int o : offsets)
        if (lines_[static_cast<std::size_t>(o)].requested) return failWith(EBUSY);
    // Comes after the tests of the request and of the lines, so a malformed request gets EINVAL
    // even while a claim fault is set.
    if (config_.fault.stage == StandinFault::Stage::claim) return failWith(config_.fault.error);

    // The request's own descriptor: the kernel makes it close-on-exec.
    const int fd = realOpen("/dev/null", O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return -1;
    auto file = std::make_unique<File>();
    file->fd = fd;
    file->kind = File::Kind::request;
    file->offsets = offsets;
    std::string described;
    bool cable = false;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        Line& l = lines_[static_cast<std::size_t>(offsets[i])];
        l.requested = true;
        l.flags = flags[i];
        l.activeLow = (flags[i] & GPIO_V2_LINE_FLAG_ACTIVE_LOW) != 0;
        // The name may fill its field without a closing zero, so its length is bounded. A nameless
        // request shows as a question mark.
        l.consumer =
            req->consumer[0] ? std::string(req->consumer, strnlen(req->consumer, sizeof req->consumer)) : "?";
        if (flags[i] & GPIO_V2_LINE_FLAG_OUTPUT) {
            l.output = true;
            // Turns the logical start value into a physical one: 1 on an active-low line gives
            // low, 0 gives high. A value not given counts as 0.
            l.level = (initial[i] == 1) != l.activeLow;
            // The pager sees the level from the moment of the request, before the program sets a
            // value.
            if (offsets[i] == config_.gpioOut) setCablePcLine(l.level);
        } else if (flags[i] & GPIO_V2_LINE_FLAG_INPUT) {
            l.output = false;
        }
        cable = cable || offsets[i] == config_.gpioOut;
        if (!described.empty()) described += ' ';
        described += std::to_string(offsets[i]) + (l.output ? ":out" : ":in");
        if (l.activeLow) described += ",active-low";
        if (flags[i] & GPIO_V2_LINE_FLAG_BIAS_DISABLED) described += ",bias-disabled";
        if (flags[i] & GPIO_V2_LINE_FLAG_BIAS_PULL_UP) described += ",pull-up";
        if (flags[i] & GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN) described += ",pull-down";
    }
    req->fd = fd;
    files_.push_back(std::move(file));
    ++report_.lineRequests;
    report_.lastRequest = described;
    // The output line stands for the claim of the pager, so a request for the input line alone
    // does not load the file.
    if (cable) loadEeprom();
    return 0;
}

void PortStandin::releaseLines(File& f) {
    bool cable = false;
    for (int o : f.offsets) {
        Line& l = lines_[static_cast<std::size_t>(o)];
        l.requested = false;
        l.consumer.clear();
        // The line keeps its direction and level, as most chips leave it.
        if (o == config_.gpioOut) {
            cable = true;
            // gpioPcLine is the level after the cable, so the test holds for a plain cable and an
            // inverting one alike. An input line drives nothing and is not judged.
            if (l.output && report_.gpioPcLine) problem("the lines were released with the PC line high");
        }
    }
    ++report_.lineReleases;
    if (cable) storeEeprom();
}

int PortStandin::requestIoctl(File& f, unsigned long request, void* arg) {
    auto* values = static_cast<gpio_v2_line_values*>(arg);
    switch (request) {
        case GPIO_V2_LINE_SET_VALUES_IOCTL: {
            if (values->mask == 0) return failWith(EINVAL);
            // A pass of tests before the pass of changes: if one selected line is an input, the
            // call fails with EPERM and no line has moved.
            for (std::size_t i = 0; i < f.offsets.size(); ++i) {
                if (!(values->mask >> i & 1)) continue;
                Line& l = lines_[static_cast<std::size_t>(f.offsets[i])];
                if (!l.output) return failWith(EPERM);
            }
            for (std::size_t i = 0; i < f.offsets.size(); ++i) {
                if (!(values->mask >> i & 1)) continue;
                Line& l = lines_[static_cast<std::size_t>(f.offsets[i])];
                // The reverse of what a read does: bit 1 on an active-low line drives it low, bit
                // 0 drives it high.
                l.level = ((values->bits >> i & 1) != 0) != l.activeLow;
                if (f.offsets[i] == config_.gpioOut) setCablePcLine(l.level);
            }
            return 0;
        }
        case GPIO_V2_LINE_GET_VALUES_IOCTL: {
            if (values->mask == 0) return failWith(EINVAL);
            std::uint64_t bits = 0;
            for (std::size_t i = 0; i < f.offsets.size(); ++i) {
                if (!(values->mask >> i & 1)) continue;
                // An output reads back its own level, the cable's input gives the pager's line
                // turned by an inverting cable, and another input reads low.
                const Line& l = lines_[static_cast<std::size_t>(f.offsets[i])];
                bool physical = false;  // a line with nothing on it, bias off, reads low
                if (l.output)
                    physical = l.level;
                else if (f.offsets[i] == config_.gpioIn)
                    physical = pager_.pagerLine(now()) != config_.cableInverts;
                // Back to the logical value, in the bit of the line's position in the request;
                // lines outside the mask stay 0.
                if (physical != l.activeLow) bits |= std::uint64_t{1} << i;
            }
            values->bits = bits;
            return 0;
        }
        default:
            return failWith(EINVAL);
    }
}
