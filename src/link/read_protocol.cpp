/*
 * Reads the pager's image bit by bit into app.receive and passes it to the working image only
 * after the checks succeed. readCommand puts a warning box around readPager, which starts the run,
 * goes through the handshake, clocks in the data and ends the run with a tone. The link state on
 * entry decides whether this is a plain read or the one before a write, and so how the bytes are
 * taken over.
 */
#include "link/read_protocol.h"

#include "codeplug/codeplug_image.h"
#include "link/link_timing.h"
#include "link/status_area.h"
#include "screen/number_writers.h"
#include "screen/popup_windows.h"
#include "screen/text_block.h"

namespace {
constexpr auto kReadBoxText = textBlock<popupGeometry(PopupKind::readBox).cols>(  //
    "************************************",                                       //
    "Warning: At this monent the pager is",                                       //
    "         being read with message.",                                          //
    "************************************");

void enterStage(App& app, LinkStage stage) {
    enterLinkStage(app, stage, readStageLabel(stage));
}

constexpr int kBitCycleHalf = 4;  // ticks with the PC line high, then low, per bit

/// Read steps 4 to 9: false when the pager missed a budget.
bool handshake(App& app) {
    // The PC line is already low here, set by readPager, so this step only waits for the pager to
    // go high.
    if (!handshakeStep(app, 10, PcDrive::none, PagerAwait::high)) return false;
    enterStage(app, LinkStage::connect);
    // Written out instead of using handshakeStep because the screen is shown between the drive and
    // the wait; the 10000 ticks, about one second at divisor 120, cover that drawing too.
    setTickCountdown(app, 10000);
    setPcLine(app, true);
    presentLinkScreen(app);  // the pager holds its answer until the PC moves: safe to show now
    if (!awaitPagerLevel(app, false)) return false;
    enterStage(app, LinkStage::sync);
    if (!handshakeStep(app, 8, PcDrive::low, PagerAwait::high)) return false;
    enterStage(app, LinkStage::control1);
    if (!handshakeStep(app, 8, PcDrive::high, PagerAwait::pulse)) return false;
    enterStage(app, LinkStage::control2);
    if (!handshakeStep(app, 8, PcDrive::low, PagerAwait::pulse)) return false;
    enterStage(app, LinkStage::control3);
    return handshakeStep(app, 2500, PcDrive::none, PagerAwait::pulse);
}

/// 2048 bit cycles of 8 ticks; the bit is read at once after the falling edge.
void receiveData(App& app) {
    for (int i = 0; i < kImageSize; ++i) {
        std::uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            setTickCountdown(app, kBitCycleHalf);
            setPcLine(app, true);
            waitCountdown(app);
            setTickCountdown(app, kBitCycleHalf);
            setPcLine(app, false);
            // Sampled before the wait, so the low half still runs its full 4 ticks before the next
            // rise.
            const bool high = pagerLine(app);
            waitCountdown(app);
            // The first bit received ends up highest: 1,0,1,0,0,0,0,1 gives 0xA1. A missing pager
            // is not noticed here; the check after the transfer has to catch bad data.
            byte = static_cast<std::uint8_t>(byte << 1 | (high ? 1 : 0));
        }
        app.receive[i] = byte;
    }
}

void showTitleNumbers(App& app) {
    showSerialNumber(app.screen, app.working, {0, 3}, app.screen.attr(kAttrTitle));
    showDealerNumberInTitle(app.screen, app.working);
}
}  // namespace

void readCommand(App& app) {
    Screen& s = app.screen;
    saveReadBoxArea(s, app.areas);
    drawPopup(s, PopupKind::readBox, kReadBoxText.cells);
    readPager(app);
    restoreReadBoxArea(s, app.areas);
}

void readPager(App& app) {
    Screen& s = app.screen;
    // Taken now because link.state is overwritten with the outcome before the run ends.
    const bool beforeWrite = app.link.state == LinkState::readBeforeWrite;
    app.link.stage = LinkStage::start;
    showWaitMark(s);
    showLinkMessage(s, LinkMessage::readStart);
    presentLinkScreen(app);
    beginLinkRun(app);
    // Tested after beginLinkRun, since failLink needs the tick grid even when there is no port.
    if (!linkHasPort(app)) return failLink(app);

    setTickCountdown(app, app.speedIndex == 2 ? 550 : 500);
    setPcLine(app, false);
    waitCountdown(app);
    if (!handshake(app)) return failLink(app);

    enterStage(app, LinkStage::data);
    presentLinkScreen(app);  // no budget runs between the handshake and the first bit cycle
    receiveData(app);

    enterStage(app, LinkStage::check);
    // Tests the receive buffer, so a failed read leaves the working image as it was.
    if (!passesValidityAndChecksum(app.receive)) return failLink(app);

    showLinkMessage(s, LinkMessage::readOk);
    if (beforeWrite) {
        takeOverPagerBytes(app.working, app.receive);
        showTitleNumbers(app);
        // Set before endLinkRun, whose release step may still turn it into failed.
        app.link.state = LinkState::readBeforeWriteAccepted;
        endLinkRun(app, kToneReadBeforeWrite);
    } else {
        clearWaitMark(s);
        acceptReadImage(app.working, app.receive);
        showTitleNumbers(app);
        app.link.state = LinkState::readAccepted;
        endLinkRun(app, kToneAccepted);
    }
}
