#include "link/link_timing.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "link/port_choice.h"
#include "link/status_area.h"
#include "platform/link_clock.h"
#include "platform/port_lines.h"
#include "platform/port_table.h"
#include "platform/speaker.h"
#include "platform/terminal.h"

namespace {
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

LinkClock& clockOf(App& app) {
    assert(app.platform.clock);
    return *app.platform.clock;
}
}  // namespace

// With divisor 120, edge 1 lies about 100,571.4 ns after the start and is returned as 100,572;
// rounded down, it would be a time at which tickEdgeAt still answers 0.
std::int64_t tickEdgeTime(const LinkRunState& link, std::int64_t k) {
    // Rounded up, so that the edge has passed exactly when tickEdgeAt says so.
    const std::int64_t num = k * link.divisor * kNanosPerSecond;
    return link.gridStart + (num + kTimerClockHz - 1) / kTimerClockHz;
}

std::int64_t tickEdgeAt(const LinkRunState& link, std::int64_t t) {
    if (t < link.gridStart) return -1;
    return (t - link.gridStart) * std::int64_t{kTimerClockHz} /
           (std::int64_t{link.divisor} * kNanosPerSecond);
}

bool linkHasPort(const App& app) {
    return app.portBase != 0 && app.platform.ports && app.platform.ports->lines(app.portIndex);
}

void beginLinkRun(App& app) {
    LinkRunState& link = app.link;
    link.divisor = kTickDivisors[app.speedIndex < 3 ? app.speedIndex : 1];
    link.lines = nullptr;
    // First the clock, which may wait for a processor of the run's own: the port is not
    // claimed, nor a line of it moved, while it waits.
    clockOf(app).enterRun();
    if (linkHasPort(app)) {
        PortLines* lines = app.platform.ports->lines(app.portIndex);
        std::string err;
        if (lines->claim(&err)) {
            link.lines = lines;
            link.portError[0] = '\0';
        } else {
            // The run goes on without lines, so it fails as it would with no pager.
            keepPortError(app, "LPT" + std::to_string(app.portIndex + 1) + ": " + err);
        }
    }
    link.gridStart = clockOf(app).now();
    link.countdownEdge = 0;
    link.countdownEnd = link.gridStart;
    link.running = true;
}

void setTickCountdown(App& app, std::uint16_t n) {
    LinkRunState& link = app.link;
    link.countdownEdge = tickEdgeAt(link, clockOf(app).now()) + n;
    link.countdownEnd = tickEdgeTime(link, link.countdownEdge);
}

std::uint16_t tickCountdown(App& app) {
    const std::int64_t left = app.link.countdownEdge - tickEdgeAt(app.link, clockOf(app).now());
    return static_cast<std::uint16_t>(std::max<std::int64_t>(left, 0));
}

void waitCountdown(App& app) {
    clockOf(app).waitUntil(app.link.countdownEnd);
}

void waitTicks(App& app, std::uint16_t n) {
    setTickCountdown(app, n);
    waitCountdown(app);
}

void setPcLine(App& app, bool high) {
    if (app.link.lines) app.link.lines->writeData(high ? kDataPcHigh : kDataRest);
}

bool pagerLine(App& app) {
    return app.link.lines && (app.link.lines->readStatus() & kStatusPagerLine) != 0;
}

// The line is read before the clock, so a level already present counts even when the countdown is
// spent.
bool awaitPagerLevel(App& app, bool high) {
    LinkClock& clock = clockOf(app);
    const std::int64_t end = app.link.countdownEnd;
    for (;;) {
        if (pagerLine(app) == high) return true;
        if (clock.now() >= end) return false;
        clock.relax();
    }
}

// The high wait gets only what the low wait left of the countdown; a missed low skips it.
bool awaitPagerPulse(App& app) {
    return awaitPagerLevel(app, false) && awaitPagerLevel(app, true);
}

void presentLinkScreen(App& app) {
    if (app.platform.terminal) app.platform.terminal->present(app.screen.text.bytes);
}

void endLinkRun(App& app, std::uint16_t toneDivisor) {
    setTickCountdown(app, kEndPauseTicks);
    presentLinkScreen(app);  // the pause is long: the run's last word can be shown now
    waitCountdown(app);
    if (app.platform.speaker) app.platform.speaker->toneOn(toneDivisor);
    waitTicks(app, kEndToneTicks);
    if (app.platform.speaker) app.platform.speaker->toneOff();
    releaseLink(app);
}

// Callers store the outcome in link.state beforehand, since a failed release replaces it with
// failed. A second call finds lines null and running false, so it only drops pending keys.
void releaseLink(App& app) {
    LinkRunState& link = app.link;
    setPcLine(app, false);
    if (link.lines) {
        std::string err;
        if (!link.lines->release(&err)) {
            // What the pager took was not kept (a simulated pager's file could not be
            // stored): the run has failed, for the reason given.
            keepPortError(app, "LPT" + std::to_string(app.portIndex + 1) + ": " + err);
            showErrorMark(app.screen);
            link.state = LinkState::failed;
        }
    }
    link.lines = nullptr;
    if (link.running) clockOf(app).leaveRun();
    link.running = false;
    if (app.platform.keys) app.platform.keys->discardPending();
}

void enterLinkStage(App& app, LinkStage stage, std::span<const std::uint8_t, 7> label) {
    app.link.stage = stage;
    showLinkStage(app.screen, label, stage);
}

// Needs a run begun by beginLinkRun, even one without a port, because the closing pause and tone
// are timed on its grid.
void failLink(App& app) {
    showErrorMark(app.screen);
    app.link.state = LinkState::failed;
    endLinkRun(app, kToneFailed);
}
