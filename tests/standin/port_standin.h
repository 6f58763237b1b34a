#pragma once
// The kernel's side of a real port, for tests and the link bench: one device path that
// behaves as a Linux ppdev device (/dev/parportN) and one that behaves as a GPIO character
// device (/dev/gpiochipN), with the simulated pager on the two lines of the cable, in real
// time or on a link clock, and faults on request. The calls reach it through libc's open,
// close, ioctl, stat and access, interposed for those two paths only (standin_interpose.cpp):
// linked into the test program and the bench, or preloaded into the real binaries as
// librv417k_port_standin.so. Single-threaded, as the link is.
//
// It also checks what the program does with the port: every claim released, nothing
// driven without a claim, the PC line back at rest (data register 0xFD, GPIO line low)
// whenever the port or the lines are given back, nothing left open at exit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/link_clock.h"
#include "sim/simulated_pager.h"

/// Where a fault strikes, and the error it gives.
struct StandinFault {
    enum class Stage : std::uint8_t {
        none,
        open,       ///< open fails
        claim,      ///< PPCLAIM or the GPIO line request fails (ENOTTY: every request fails)
        exclusive,  ///< only an exclusive claim fails: another driver is registered on the port
    };
    Stage stage = Stage::none;
    int error = 0;
};

struct StandinConfig {
    std::string ppdevPath{};     ///< the device that behaves as ppdev; "" none
    std::string gpioChipPath{};  ///< the device that behaves as a GPIO chip; "" none
    std::string eepromPath{};    ///< the pager's EEPROM file; "" keeps it in memory
    PagerFault pagerFault = PagerFault::none;
    int stopAckBits = 0;
    StandinFault fault{};
    std::int64_t ioctlDelay = 0;  ///< ns added before the work of every ioctl
    int gpioLines = 32;           ///< lines of the chip
    int gpioOut = 5, gpioIn = 6;  ///< the cable: the pager's input and its output
    bool cableInverts = false;    ///< a transistor stage on each wire inverts both levels
    std::string reportPath{};     ///< where the report is written at every close and at exit
    /// Where the stand-in ends its own process with SIGKILL, as kill -9 or a power cut would: at
    /// the first data bit of the first read (before any write), of the first write, or of the
    /// first read after a write (a write's read-back).
    enum class Kill : std::uint8_t { none, readData, writeData, readBackData };
    Kill kill = Kill::none;
    LinkClock* clock = nullptr;  ///< null: CLOCK_MONOTONIC, as the program's own link clock
};

/// The configuration from RV417K_STANDIN_* (see port_standin.cpp); false, with the reason,
/// for a malformed value. Nothing set gives an empty configuration.
bool standinConfigFromEnvironment(StandinConfig* config, std::string* err);

/// What the program did with the stand-in's devices.
struct StandinReport {
    int opens = 0, closes = 0;
    int claims = 0, exclusiveClaims = 0, sharedClaims = 0, releases = 0;
    int lineRequests = 0, lineReleases = 0;
    std::string lastRequest;  ///< the last line request, "5:out 6:in,bias-disabled"
    long long ioctls = 0;
    long long ioctlNanos = 0;  ///< real time spent inside them
    std::uint8_t data = 0;     ///< the ppdev data register
    bool gpioPcLine = false;   ///< the PC line of the GPIO cable, as the pager sees it
    std::vector<std::string> problems;

    /// "name value" lines; problems one per line after "problem ".
    std::string text() const;
};

class PortStandin {
  public:
    explicit PortStandin(StandinConfig config);
    ~PortStandin();
    PortStandin(const PortStandin&) = delete;
    PortStandin& operator=(const PortStandin&) = delete;

    bool ownsPath(const char* path) const;
    bool ownsFd(int fd) const;

    // The calls as libc takes them; -1 with errno set on failure.
    int open(const char* path, int flags);
    int close(int fd);
    int ioctl(int fd, unsigned long request, void* arg);
    /// stat of one of the paths (or fstat of one of the descriptors).
    int stat(const char* path, void* statBuffer);
    int access(const char* path, int mode);

    SimulatedPager& pager() { return pager_; }
    const StandinReport& report() const { return report_; }
    void clearReport();
    /// Checks that nothing is left open, and writes the report where the configuration says.
    void finish();

  private:
    struct File;
    struct Line;

    File* file(int fd);
    std::int64_t now();
    void addedDelay();
    int ppdevIoctl(File& f, unsigned long request, void* arg);
    int chipIoctl(File& f, unsigned long request, void* arg);
    int requestIoctl(File& f, unsigned long request, void* arg);
    int requestLines(void* arg);
    void releaseLines(File& f);
    void loadEeprom();
    void storeEeprom();
    void problem(std::string text);
    void writeReport();
    void setCablePcLine(bool high);
    /// Ends the process where config_.kill says, before the call that would go on.
    void killWhereAsked();

    StandinConfig config_;
    SimulatedPager pager_;
    StandinReport report_;
    std::vector<std::unique_ptr<File>> files_;
    std::vector<Line> lines_;
    int claimedBy_ = -1;  ///< the descriptor holding the ppdev claim
    std::uint8_t control_ = 0x0C;
    bool finished_ = false;
    bool sawWriteData_ = false;  ///< a write has reached its data phase
};

/// The stand-in the interposed calls use: the one a test set, else one made from the
/// environment at the first call (none when RV417K_STANDIN_* are unset).
PortStandin* activeStandin();
/// A test's own stand-in; null gives the calls back to libc.
void setActiveStandin(PortStandin* standin);

/// The libc functions behind the interposed ones.
int realOpen(const char* path, int flags, unsigned mode);
int realClose(int fd);

/// A test's stand-in, active while it lives.
class ScopedStandin {
  public:
    explicit ScopedStandin(StandinConfig config) : standin_(std::move(config)) {
        setActiveStandin(&standin_);
    }
    ~ScopedStandin() { setActiveStandin(nullptr); }
    PortStandin* operator->() { return &standin_; }
    PortStandin& operator*() { return standin_; }

  private:
    PortStandin standin_;
};
