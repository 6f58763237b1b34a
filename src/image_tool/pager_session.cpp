#include "image_tool/pager_session.h"

#include <cstdio>
#include <ostream>
#include <string_view>

#include "image_tool/tool_commands.h"
#include "link/port_choice.h"
#include "link/read_protocol.h"
#include "link/status_area.h"
#include "link/write_protocol.h"
#include "platform/monotonic_link_clock.h"
#include "platform/terminal.h"
#include "shell/screen_table.h"
#include "sim/simulated_port.h"

/// Prints the link's status area whenever the link shows it and it has changed, so the
/// stage labels appear on the error stream as the run goes.
struct ProgressTerminal : Terminal {
    explicit ProgressTerminal(std::ostream& out) : out_(out) {}
    bool monochrome() const override { return true; }
    void setCursor(bool, int, int) override {}
    void present(std::span<const std::uint8_t, 4000> cells) override {
        std::string text = statusAreaText(cells);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text == last_) return;
        last_ = text;
        out_ << "  [" << text << "]\n" << std::flush;
    }

  private:
    std::ostream& out_;
    std::string last_;
};

namespace {
/// The stage label as the status area shows it, without its padding.
std::string stageName(bool write, LinkStage stage) {
    const std::span<const std::uint8_t, 7> label = write ? writeStageLabel(stage) : readStageLabel(stage);
    std::string name(label.begin(), label.end());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    return name;
}
}  // namespace

PagerSession::PagerSession() = default;
PagerSession::~PagerSession() = default;

int exitCodeOf(LinkOutcome outcome) {
    switch (outcome) {
        case LinkOutcome::ok:
            return kExitOk;
        case LinkOutcome::noPort:
            return kExitNoPort;
        case LinkOutcome::noAnswer:
            return kExitNoAnswer;
        case LinkOutcome::differs:
            return kExitDiffers;
        case LinkOutcome::backupFailed:
            return kExitBadFile;
    }
    return kExitNoAnswer;
}

bool PagerSession::open(const LinkEnvironment& env, const CommandLine& link, std::ostream& progress,
                        std::string* err) {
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
    progress_ = std::make_unique<ProgressTerminal>(progress);
    app_->platform.clock = clock_;
    app_->platform.ports = &ports_;
    app_->platform.terminal = progress_.get();
    app_->portIndex = link.portIndex;
    app_->speedIndex = link.speedIndex;
    // Unlike the screen program, which falls back to LPT1, a port named on the command
    // line is the one used: programming another pager than the one meant is worse than
    // stopping.
    app_->portBase = portAddress(*app_, link.portIndex);
    const std::string lpt = "LPT" + std::to_string(link.portIndex + 1);
    if (app_->portBase == 0 || !ports_.lines(link.portIndex)) {
        *err = lpt + ": no parallel port stands behind it (no /dev/parport" + std::to_string(link.portIndex) +
               ", and RV417K_" + lpt + " is not set); `rv417k-image doctor` tells more";
        return false;
    }
    progress << lpt << ": " << ports_.name(link.portIndex) << ", speed /S" << link.speedIndex + 1 << "\n";
    return true;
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

LinkOutcome PagerSession::runRead(bool beforeWrite, const char* what, std::string* err) {
    App& app = *app_;
    app.link.state = beforeWrite ? LinkState::readBeforeWrite : LinkState::idle;
    readPager(app);
    const LinkState want = beforeWrite ? LinkState::readBeforeWriteAccepted : LinkState::readAccepted;
    if (app.link.state == want) return LinkOutcome::ok;
    if (linkPortError(app)[0] != '\0') {
        *err = linkPortError(app);
        return LinkOutcome::noPort;
    }
    *err = failureText(what, false);
    return LinkOutcome::noAnswer;
}

LinkOutcome PagerSession::readImage(CodeplugImage* image, std::string* err) {
    const LinkOutcome outcome = runRead(false, "read failed", err);
    if (outcome == LinkOutcome::ok) *image = app_->receive;
    return outcome;
}

LinkOutcome PagerSession::writeImage(const CodeplugImage& image, Backup backup, void* context,
                                     CodeplugImage* written, std::string* err) {
    App& app = *app_;
    app.working = image;
    pagerSerial_ = -1;
    if (LinkOutcome o = runRead(true, "read before write failed", err); o != LinkOutcome::ok) return o;
    pagerSerial_ = static_cast<long>(readSerialNumber(app.receive));
    // The pager's image as it was, before a single bit of it is changed.
    if (backup && !backup(context, app.receive, err)) return LinkOutcome::backupFailed;

    app.link.state = LinkState::idle;
    writePager(app);
    *written = app.working;
    if (app.link.state == LinkState::failed) {
        if (linkPortError(app)[0] != '\0') {
            *err = linkPortError(app);
            return LinkOutcome::noPort;
        }
        *err = failureText("write failed", true);
        return LinkOutcome::noAnswer;
    }
    if (LinkOutcome o = runRead(true, "read-back failed", err); o != LinkOutcome::ok) return o;
    if (const int i = firstReadBackDifference(app.working, app.receive); i >= 0) {
        char buf[120];
        std::snprintf(
            buf, sizeof buf,
            "the read-back differs from what was written, first at byte 0x%02X (0x%02X, not 0x%02X)", i,
            app.receive[i], app.working[i]);
        *err = buf;
        return LinkOutcome::differs;
    }
    return LinkOutcome::ok;
}
