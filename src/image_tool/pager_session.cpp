/*
 * Runs reads and writes of one pager over a parallel port and turns the link's end state into an
 * outcome, an error text and a stage. open() must succeed first: it makes the App, the port table
 * and the progress line that the runs use without a test. The runs share the App: working holds
 * the image to send, receive the image read, link.state the kind of run and then its result,
 * link.stage how far it came. writeImage chains the read before write, the caller's check, the
 * write and the read-back, and stops at the first outcome that is not ok.
 */
#include "image_tool/pager_session.h"

#include <csignal>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "charset/control_escape.h"
#include "image_tool/gpio_polarity_hint.h"
#include "image_tool/progress_line.h"
#include "image_tool/tool_commands.h"
#include "link/port_choice.h"
#include "link/read_protocol.h"
#include "link/status_area.h"
#include "link/write_protocol.h"
#include "platform/ending_signals.h"
#include "platform/held_signals.h"
#include "platform/monotonic_link_clock.h"
#include "sim/simulated_port.h"

namespace {

/// The stage label as the status area shows it, without its padding.
std::string stageName(bool write, LinkStage stage) {
    // The start stage gets its name here, without asking either label function.
    if (stage == LinkStage::start) return "Start";
    const std::span<const std::uint8_t, 7> label = write ? writeStageLabel(stage) : readStageLabel(stage);
    // A label is a fixed span of seven bytes, not a C string, so the name is built from its range
    // and then trimmed: " -Data " would become "Data".
    std::string name(label.begin(), label.end());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '-')) name.erase(name.begin());
    return name;
}

}  // namespace

// Constructor and destructor are defined here, where App, ProgressLine and MonotonicLinkClock are
// complete types, as destroying what the session owns requires.
PagerSession::PagerSession() = default;
PagerSession::~PagerSession() = default;

int exitCodeOf(LinkOutcome outcome) {
    switch (outcome) {
        case LinkOutcome::ok:
        // A refusal comes from the caller's beforeWrite, which turned the pager down before
        // anything was written, so it ends the command like a success.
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
    // Reached only with a value that the switch does not list; leaving out a default lets the
    // compiler warn when a new outcome has no case.
    return kExitNoAnswer;
}

bool PagerSession::open(const LinkEnvironment& env, const LinkSwitches& link, std::ostream& progress,
                        Verbosity verbosity, bool inPlace, std::string* err) {
    clock_ = env.clock;
    // A clock from the environment is borrowed and must outlive the session; without one the
    // session makes and owns its own. Either way it must stand before the port table, the progress
    // line and the App, which are all given it.
    if (!clock_) {
        // The progress is made below, before any run can wait.
        ownClock_ = std::make_unique<MonotonicLinkClock>(LinkClockOptions{
            .onProcessorWait = [this](int running) { progress_->waitingForProcessor(running); }});
        clock_ = ownClock_.get();
    }
    const bool built = env.probe ? buildPortTable(&ports_, clock_, *env.probe, err)
                                 : buildSystemPortTable(&ports_, clock_, err);
    if (!built) return false;
    app_ = std::make_unique<App>();
    progress_ = std::make_unique<ProgressLine>(progress, verbosity, inPlace, clock_);
    app_->platform.clock = clock_;
    app_->platform.ports = &ports_;
    app_->platform.terminal = progress_.get();
    app_->portIndex = link.portIndex;
    app_->speedIndex = link.speedIndex;
    // Unlike the screen program, which falls back to LPT1, a port named on the command
    // line is the one used: programming another pager than the one meant is worse than
    // stopping.
    app_->portBase = portAddress(*app_, link.portIndex);
    // portName() reads app_->portIndex, so this has to follow the assignment above.
    const std::string lpt = portName();
    if (app_->portBase == 0 || !ports_.lines(link.portIndex)) {
        // The index counts from 0: index 0 is LPT1 in the messages but /dev/parport0 as a device.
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
        progress << lpt << ": " << escapeControls(ports_.name(link.portIndex)) << ", speed /S"
                 << link.speedIndex + 1 << "\n";
    return true;
}

std::string PagerSession::portName() const {
    return "LPT" + std::to_string(app_->portIndex + 1);
}

std::string PagerSession::deviceName() const {
    return ports_.name(app_->portIndex);
}

// Builds the message from the stage that the App still holds, so it must be called before another
// run changes it. The check stage means different things by direction: after a read this side
// refused the image, after a write the pager did not confirm it.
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

// Joins run and stage for the result, as in "read-back Start" when the read-back got no answer.
std::string PagerSession::stageText(const char* run, bool write) const {
    return std::string(run) + " " + stageName(write, app_->link.stage);
}

// The time of the last good read in this session, once there is one; zero means none yet, and the
// estimate for the chosen speed is used. expectedWrite does the same for writes.
std::int64_t PagerSession::expectedRead() const {
    return readNs_ ? readNs_ : expectedReadNs(app_->speedIndex);
}

std::int64_t PagerSession::expectedWrite() const {
    return writeNs_ ? writeNs_ : expectedWriteNs(app_->speedIndex);
}

LinkOutcome PagerSession::runRead(bool beforeWrite, const char* what, std::string* err) {
    App& app = *app_;
    // The state set here tells readPager which kind of read to make, and each kind has its own
    // accepted state, compared below. Any other end state is a failure.
    app.link.state = beforeWrite ? LinkState::readBeforeWrite : LinkState::idle;
    progress_->beginRun(what);
    const std::int64_t start = clock_->now();
    readPager(app);
    const LinkState want = beforeWrite ? LinkState::readBeforeWriteAccepted : LinkState::readAccepted;
    if (app.link.state == want) {
        // Only a good read is timed, so one that broke off early cannot shorten the later
        // estimates.
        readNs_ = clock_->now() - start;
        return LinkOutcome::ok;
    }
    // A port error goes before the stage text and gives noPort, which the retry loop in
    // link_run.cpp does not repeat; it tries again only after noAnswer.
    if (linkPortError(app)[0] != '\0') {
        *err = linkPortError(app);
        return LinkOutcome::noPort;
    }
    *err = failureText((std::string(what) + " failed").c_str(), false);
    // A cable of the wrong polarity gets past the pager's first answer and no further.
    if (app.link.stage > LinkStage::start && app.link.stage < LinkStage::data && ports_.lines(app.portIndex))
        *err += gpioPolarityHint(*ports_.lines(app.portIndex), portVariableName(app.portIndex));
    // This covers a silent pager and also an image that arrived in full and failed the tests;
    // readBeforeWrite tells them apart by the stage.
    return LinkOutcome::noAnswer;
}

LinkOutcome PagerSession::readImage(CodeplugImage* image, std::string* err, std::string* stage) {
    progress_->beginCommand(expectedRead());
    const LinkOutcome outcome = runRead(false, "read", err);
    progress_->endLine();
    // *image is left untouched unless the read was accepted.
    if (outcome == LinkOutcome::ok) *image = app_->receive;
    if (outcome != LinkOutcome::ok && stage) *stage = stageText("read", false);
    return outcome;
}

LinkOutcome PagerSession::writeImage(const SessionWriteRequest& request, SessionWriteResult* result,
                                     std::string* err) {
    *result = SessionWriteResult{};
    // The steps below edit this copy, through takeOverPagerBytes and the caller's beforeWrite,
    // while the request's image stays as it was for a further attempt.
    app_->working = request.image;
    // Two reads and one write: with 20 s for a read and 30 s for a write, the progress line is
    // told 70 s, in nanoseconds.
    progress_->beginCommand(2 * expectedRead() + expectedWrite());
    // One wait for a processor, before the pager is touched and while an ending signal still
    // ends the command at once; the runs of the write then keep that processor.
    clock_->holdProcessor();
    LinkOutcome o = readBeforeWrite(request, result, err);
    // The caller sees the pager's image, even a refused one under force, and may still change what
    // is sent. Any outcome but ok skips the write.
    if (o == LinkOutcome::ok && request.beforeWrite)
        o = request.beforeWrite(result->pager, result->pagerAccepted, &app_->working, err);
    if (o == LinkOutcome::ok) o = runWrite(result, err);
    // Called between the write and the read-back, while no signals are held here any more, so the
    // caller can note that the pager was written. It is skipped when a held signal made the
    // outcome interrupted.
    if (o == LinkOutcome::ok && request.afterWrite) request.afterWrite();
    if (o == LinkOutcome::ok) o = readBackAndCompare(result, err);
    // Failed steps are skipped rather than returned from, so the processor is released and the
    // line ended whatever the outcome.
    clock_->releaseProcessor();
    progress_->endLine();
    return o;
}

LinkOutcome PagerSession::readBeforeWrite(const SessionWriteRequest& request, SessionWriteResult* result,
                                          std::string* err) {
    App& app = *app_;
    const LinkOutcome o = runRead(true, "read before write", err);
    // A pager that answered in full with an image the tests refuse: its image is in the
    // receive buffer, and a forced write goes on with the pager bytes of the request.
    const bool refusedImage = o == LinkOutcome::noAnswer && app.link.stage == LinkStage::check;
    if (o == LinkOutcome::ok || refusedImage) {
        result->pager = app.receive;
        result->pagerRead = true;
        result->pagerAccepted = o == LinkOutcome::ok;
    }
    // Force helps only with a refused image; a pager that stopped answering or a port error ends
    // the write here in any case.
    if (o != LinkOutcome::ok && !(refusedImage && request.force)) {
        result->stage = stageText("read before write", false);
        return o;
    }
    // A refused image is no source for the pager's own bytes, so those of the request take their
    // place: an earlier accepted read, or the file's.
    if (refusedImage) takeOverPagerBytes(app.working, request.ownBytes);
    progress_->endLine();
    return LinkOutcome::ok;
}

LinkOutcome PagerSession::runWrite(SessionWriteResult* result, std::string* err) {
    App& app = *app_;
    app.link.state = LinkState::idle;
    progress_->beginRun("write");
    // Set before the run, so a write that fails at its first stage still counts as begun and the
    // caller offers a way to put the pager back.
    result->writeBegan = true;
    const std::int64_t writeStart = clock_->now();
    {
        // Ending signals are held for this block only, so that none cuts the write short; take()
        // hands over the one that came meanwhile, or zero.
        HeldSignals held;
        writePager(app);
        result->signal = held.take();
    }
    // Read from the link's own state once the run is over: nothing is added to its budgets.
    result->dataPhaseBegan = app.link.stage >= LinkStage::data;
    const bool failed = app.link.state == LinkState::failed;
    if (!failed) writeNs_ = clock_->now() - writeStart;
    // Copied after the run and also on failure, so the result shows the working image as the write
    // left it.
    result->written = app.working;
    if (failed) {
        result->stage = stageText("write", true);
        if (linkPortError(app)[0] != '\0') {
            *err = linkPortError(app);
            return LinkOutcome::noPort;
        }
        *err = failureText("write failed", true);
        return LinkOutcome::noAnswer;
    }
    // Tested after the failure, so a write that both failed and met a signal reports the failure;
    // result->signal is set all the same and stops further attempts.
    if (result->signal) {
        *err = std::string("the write was let end before ") + signalName(result->signal) +
               " ended the command; the pager was not read back";
        return LinkOutcome::interrupted;
    }
    return LinkOutcome::ok;
}

LinkOutcome PagerSession::readBackAndCompare(SessionWriteResult* result, std::string* err) {
    App& app = *app_;
    // An image that fails the tests here ends as noAnswer, not as differs, since there is no
    // accepted image to compare.
    if (const LinkOutcome o = runRead(true, "read-back", err); o != LinkOutcome::ok) {
        result->stage = stageText("read-back", false);
        return o;
    }
    result->readBack = app.receive;
    result->readBackDone = true;
    // A negative index means no difference. With 0x41 received and 0x42 sent at byte 0x20, the
    // text ends "first at byte 0x20 (0x41, not 0x42)".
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
