#include "image_tool/pager_session.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <string_view>

#include "image_tool/tool_commands.h"
#include "link/link_timing.h"
#include "link/port_choice.h"
#include "link/read_protocol.h"
#include "link/status_area.h"
#include "link/write_protocol.h"
#include "platform/monotonic_link_clock.h"
#include "platform/terminal.h"
#include "shell/screen_table.h"
#include "sim/simulated_port.h"

namespace {

constexpr std::int64_t kTimerHz = 1'193'182;

std::int64_t ticksNs(std::int64_t ticks, int speedIndex) {
    return ticks * kTickDivisors[static_cast<std::size_t>(speedIndex)] * 1'000'000'000 / kTimerHz;
}

// What a run takes when the pager answers at once: its pauses and budgets that always run
// out, its data bits, and the tone. A write's bits go at the pager's pace; until a write has
// been measured, half a millisecond a bit.
std::int64_t expectedReadNs(int speed) {
    return ticksNs((speed == 2 ? 550 : 500) + 2048 * 8 + 5000 + 3000, speed) + 10'000'000;
}
constexpr std::int64_t kGuessedWriteDataNs = 2048 * 500'000;
std::int64_t expectedWriteNs(int speed) {
    return ticksNs((speed == 2 ? 9000 : 8000) + 11000, speed) + kGuessedWriteDataNs + 10'000'000;
}

std::string signalName(int sig) {
    switch (sig) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
    }
    return "signal " + std::to_string(sig);
}

std::string seconds(std::int64_t ns) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(ns) / 1e9);
    return buf;
}

}  // namespace

/// Shows the link's status area whenever the link shows it and it has changed: as a line per
/// stage, or on a terminal as one line rewritten in place, with how far the whole command
/// has come and how long it is expected to take.
struct ProgressTerminal : Terminal {
    ProgressTerminal(std::ostream& out, Verbosity verbosity, bool inPlace, LinkClock* clock)
        : out_(out), verbosity_(verbosity), inPlace_(inPlace), clock_(clock) {}
    bool monochrome() const override { return true; }
    void setCursor(bool, int, int) override {}
    void present(std::span<const std::uint8_t, 4000> cells) override {
        if (verbosity_ == Verbosity::quiet) return;
        std::string text = statusAreaText(cells);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        const std::int64_t elapsed = clock_->now() - commandStart_;
        if (inPlace_) {
            const std::int64_t percent =
                expected_ > 0 ? std::min<std::int64_t>(99, elapsed * 100 / expected_) : 0;
            out_ << "\r  " << run_ << " [" << text << "]  " << percent << "%  " << seconds(elapsed)
                 << " of about " << seconds(expected_) << "\033[K" << std::flush;
            lineOpen_ = true;
            return;
        }
        if (text == last_) return;
        last_ = text;
        out_ << "  [" << text << "]";
        if (verbosity_ == Verbosity::verbose) out_ << "  " << seconds(elapsed);
        out_ << "\n" << std::flush;
    }

    /// A command of link runs that together are expected to take `expectedNs`.
    void beginCommand(std::int64_t expectedNs) {
        commandStart_ = clock_->now();
        expected_ = expectedNs;
    }
    void beginRun(const char* run) {
        run_ = run;
        last_.clear();
    }
    /// Ends the line rewritten in place, so that other messages start on a line of their own.
    void endLine() {
        if (!lineOpen_) return;
        out_ << "\n" << std::flush;
        lineOpen_ = false;
    }

  private:
    std::ostream& out_;
    Verbosity verbosity_;
    bool inPlace_;
    LinkClock* clock_;
    std::string last_;
    std::string run_;
    std::int64_t commandStart_ = 0, expected_ = 0;
    bool lineOpen_ = false;
};

namespace {
/// The stage label as the status area shows it, without its padding.
std::string stageName(bool write, LinkStage stage) {
    if (stage == LinkStage::start) return "Start";
    const std::span<const std::uint8_t, 7> label = write ? writeStageLabel(stage) : readStageLabel(stage);
    std::string name(label.begin(), label.end());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '-')) name.erase(name.begin());
    return name;
}

/// SIGINT, SIGTERM and SIGHUP held from the thread for a scope; what came meanwhile is taken
/// off the pending set, so that the caller decides when to end.
class HeldSignals {
  public:
    HeldSignals() {
        sigemptyset(&held_);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held_, s);
        pthread_sigmask(SIG_BLOCK, &held_, &before_);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    /// The first signal that came while held (taken), or 0.
    int take() {
        sigset_t pending;
        sigpending(&pending);
        int found = 0;
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            if (sigismember(&pending, s) && !sigismember(&before_, s)) {
                sigset_t one;
                sigemptyset(&one);
                sigaddset(&one, s);
                const timespec now{0, 0};
                if (sigtimedwait(&one, nullptr, &now) == s && found == 0) found = s;
            }
        return found;
    }

  private:
    sigset_t held_, before_;
};
}  // namespace

PagerSession::PagerSession() = default;
PagerSession::~PagerSession() = default;

int exitCodeOf(LinkOutcome outcome) {
    switch (outcome) {
        case LinkOutcome::ok:
        case LinkOutcome::refused:
            return kExitOk;
        case LinkOutcome::noPort:
            return kExitNoPort;
        case LinkOutcome::noAnswer:
        case LinkOutcome::interrupted:
            return kExitNoAnswer;
        case LinkOutcome::differs:
            return kExitDiffers;
        case LinkOutcome::backupFailed:
            return kExitBadFile;
    }
    return kExitNoAnswer;
}

bool PagerSession::open(const LinkEnvironment& env, const LinkSwitches& link, std::ostream& progress,
                        Verbosity verbosity, bool inPlace, std::string* err) {
    clock_ = env.clock;
    if (!clock_) {
        ownClock_ = std::make_unique<MonotonicLinkClock>();
        clock_ = ownClock_.get();
    }
    const bool built = env.probe ? buildPortTable(&ports_, clock_, *env.probe, err)
                                 : buildSystemPortTable(&ports_, clock_, err);
    if (!built) return false;
    app_ = std::make_unique<App>();
    app_->routines = shellRoutines();
    progress_ = std::make_unique<ProgressTerminal>(progress, verbosity, inPlace, clock_);
    app_->platform.clock = clock_;
    app_->platform.ports = &ports_;
    app_->platform.terminal = progress_.get();
    app_->portIndex = link.portIndex;
    app_->speedIndex = link.speedIndex;
    // Unlike the screen program, which falls back to LPT1, a port named on the command
    // line is the one used: programming another pager than the one meant is worse than
    // stopping.
    app_->portBase = portAddress(*app_, link.portIndex);
    const std::string lpt = portName();
    if (app_->portBase == 0 || !ports_.lines(link.portIndex)) {
        const std::string var = portVariableName(link.portIndex);
        const char* value = env.probe ? env.probe->env(var.c_str()) : std::getenv(var.c_str());
        if (switchesPortOff(value))
            *err = lpt + ": no port, since " + portSwitchedOffText(link.portIndex) + "; unset " + var +
                   " for /dev/parport" + std::to_string(link.portIndex) + ", or name a device or sim in it";
        else
            *err = lpt + ": no parallel port stands behind it (no /dev/parport" +
                   std::to_string(link.portIndex) + ", and " + var +
                   " is not set); `rv417k-image doctor` tells more";
        return false;
    }
    if (verbosity != Verbosity::quiet)
        progress << lpt << ": " << ports_.name(link.portIndex) << ", speed /S" << link.speedIndex + 1 << "\n";
    return true;
}

std::string PagerSession::portName() const {
    return "LPT" + std::to_string(app_->portIndex + 1);
}

std::string PagerSession::deviceName() const {
    return ports_.name(app_->portIndex);
}

std::string PagerSession::failureText(const char* what, bool write) const {
    // The stage the failed run had reached says how far it came.
    const LinkStage stage = app_->link.stage;
    std::string text = what;
    if (stage == LinkStage::check && !write)
        text += ": the image received failed the validity test or the checksum";
    else if (stage == LinkStage::check)
        text += ": the pager did not confirm the checksum of what it received";
    else if (stage == LinkStage::start)
        text += ": the pager did not answer (its line never rose); is it on the cable and switched on?";
    else
        text += ": the pager stopped answering at stage " + stageName(write, stage);
    return text;
}

std::string PagerSession::stageText(const char* run, bool write) const {
    return std::string(run) + " " + stageName(write, app_->link.stage);
}

std::int64_t PagerSession::expectedRead() const {
    return readNs_ ? readNs_ : expectedReadNs(app_->speedIndex);
}

std::int64_t PagerSession::expectedWrite() const {
    return writeNs_ ? writeNs_ : expectedWriteNs(app_->speedIndex);
}

LinkOutcome PagerSession::runRead(bool beforeWrite, const char* what, std::string* err) {
    App& app = *app_;
    app.link.state = beforeWrite ? LinkState::readBeforeWrite : LinkState::idle;
    progress_->beginRun(what);
    const std::int64_t start = clock_->now();
    readPager(app);
    const LinkState want = beforeWrite ? LinkState::readBeforeWriteAccepted : LinkState::readAccepted;
    if (app.link.state == want) {
        readNs_ = clock_->now() - start;
        return LinkOutcome::ok;
    }
    if (linkPortError(app)[0] != '\0') {
        *err = linkPortError(app);
        return LinkOutcome::noPort;
    }
    *err = failureText((std::string(what) + " failed").c_str(), false);
    return LinkOutcome::noAnswer;
}

LinkOutcome PagerSession::readImage(CodeplugImage* image, std::string* err, std::string* stage) {
    progress_->beginCommand(expectedRead());
    const LinkOutcome outcome = runRead(false, "read", err);
    progress_->endLine();
    if (outcome == LinkOutcome::ok) *image = app_->receive;
    if (outcome != LinkOutcome::ok && stage) *stage = stageText("read", false);
    return outcome;
}

LinkOutcome PagerSession::writeImage(const WriteRequest& request, WriteResult* result, std::string* err) {
    App& app = *app_;
    *result = WriteResult{};
    app.working = request.image;
    progress_->beginCommand(2 * expectedRead() + expectedWrite());
    const auto finish = [&](LinkOutcome o, const char* run, bool write) {
        progress_->endLine();
        if (o != LinkOutcome::ok && run) result->stage = stageText(run, write);
        return o;
    };

    LinkOutcome o = runRead(true, "read before write", err);
    // A pager that answered in full with an image the tests refuse: its image is in the
    // receive buffer, and a forced write goes on with the pager bytes of the request.
    const bool refusedImage = o == LinkOutcome::noAnswer && app.link.stage == LinkStage::check;
    if (o == LinkOutcome::ok || refusedImage) {
        result->pager = app.receive;
        result->pagerRead = true;
        result->pagerAccepted = o == LinkOutcome::ok;
    }
    if (o != LinkOutcome::ok && !(refusedImage && request.force))
        return finish(o, "read before write", false);
    if (refusedImage) takeOverPagerBytes(app.working, request.ownBytes);
    progress_->endLine();
    if (request.beforeWrite) {
        o = request.beforeWrite(result->pager, result->pagerAccepted, err);
        if (o != LinkOutcome::ok) return finish(o, nullptr, false);
    }

    app.link.state = LinkState::idle;
    progress_->beginRun("write");
    result->writeBegan = true;
    const std::int64_t writeStart = clock_->now();
    {
        HeldSignals held;
        writePager(app);
        result->signal = held.take();
    }
    if (app.link.state != LinkState::failed) writeNs_ = clock_->now() - writeStart;
    result->written = app.working;
    if (app.link.state == LinkState::failed) {
        if (linkPortError(app)[0] != '\0') {
            *err = linkPortError(app);
            return finish(LinkOutcome::noPort, "write", true);
        }
        *err = failureText("write failed", true);
        return finish(LinkOutcome::noAnswer, "write", true);
    }
    if (result->signal) {
        *err = "the write was let end before " + signalName(result->signal) +
               " ended the command; the pager was not read back";
        return finish(LinkOutcome::interrupted, nullptr, true);
    }
    if (request.afterWrite) request.afterWrite();
    if (o = runRead(true, "read-back", err); o != LinkOutcome::ok) return finish(o, "read-back", false);
    result->readBack = app.receive;
    result->readBackDone = true;
    if (const int i = firstReadBackDifference(app.working, app.receive); i >= 0) {
        char buf[120];
        std::snprintf(
            buf, sizeof buf,
            "the read-back differs from what was written, first at byte 0x%02X (0x%02X, not 0x%02X)", i,
            app.receive[i], app.working[i]);
        *err = buf;
        return finish(LinkOutcome::differs, nullptr, false);
    }
    return finish(LinkOutcome::ok, nullptr, false);
}
