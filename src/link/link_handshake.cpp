/*
 * Walks the PC and the pager through the opening exchange, one line level at a time. Each step
 * sets a countdown, moves the PC line and waits for the pager; the first missed budget ends the
 * whole. Ending the run after a failure is left to the caller.
 */
#include "link/link_handshake.h"

#include "link/link_timing.h"

namespace {
constexpr std::uint16_t kAnswerTicks = 10, kConnectTicks = 10000, kStepTicks = 8, kControl3Ticks = 2500;
}  // namespace

bool handshakeStep(App& app, std::uint16_t ticks, PcDrive drive, PagerAwait await) {
    // The countdown starts before the line moves, so the drive counts against the budget. It runs
    // from the last tick edge passed: 8 ticks allow between 7 and 8 tick lengths.
    setTickCountdown(app, ticks);
    if (drive != PcDrive::none) setPcLine(app, drive == PcDrive::high);
    switch (await) {
        case PagerAwait::high:
            return awaitPagerLevel(app, true);
        case PagerAwait::low:
            return awaitPagerLevel(app, false);
        case PagerAwait::pulse:
            // Low and then high, both within the one countdown.
            return awaitPagerPulse(app);
    }
    return false;
}

bool runHandshake(App& app, PcDrive first, PcDrive last, StageLabelOf labelOf) {
    // Called only once the step before has succeeded, so after a failure the stage shown is the
    // last one reached.
    const auto enterStage = [&](LinkStage stage) { enterLinkStage(app, stage, labelOf(stage)); };
    if (!handshakeStep(app, kAnswerTicks, first, PagerAwait::high)) return false;
    enterStage(LinkStage::connect);
    // Written out rather than given to handshakeStep, because the screen is drawn between the
    // drive and the wait.
    setTickCountdown(app, kConnectTicks);
    setPcLine(app, true);
    presentLinkScreen(app);  // the pager holds its answer until the PC moves: safe to show now
    if (!awaitPagerLevel(app, false)) return false;
    enterStage(LinkStage::sync);
    if (!handshakeStep(app, kStepTicks, PcDrive::low, PagerAwait::high)) return false;
    enterStage(LinkStage::control1);
    if (!handshakeStep(app, kStepTicks, PcDrive::high, PagerAwait::pulse)) return false;
    enterStage(LinkStage::control2);
    if (!handshakeStep(app, kStepTicks, PcDrive::low, PagerAwait::pulse)) return false;
    enterStage(LinkStage::control3);
    return handshakeStep(app, kControl3Ticks, last, PagerAwait::pulse);
}
