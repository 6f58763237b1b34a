#include "link/read_protocol.h"

#include "codeplug/codeplug_image.h"
#include "link/link_handshake.h"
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

/// A bit cycle per bit; the bit is read at once after the falling edge.
void receiveData(App& app) {
    for (int i = 0; i < kImageSize; ++i) {
        std::uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            setTickCountdown(app, kReadBitHalfTicks);
            setPcLine(app, true);
            waitCountdown(app);
            setTickCountdown(app, kReadBitHalfTicks);
            setPcLine(app, false);
            const bool high = pagerLine(app);
            waitCountdown(app);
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
    const bool beforeWrite = app.link.state == LinkState::readBeforeWrite;
    app.link.stage = LinkStage::start;
    showWaitMark(s);
    showLinkMessage(s, LinkMessage::readStart);
    presentLinkScreen(app);
    beginLinkRun(app);
    if (!linkHasPort(app)) return failLink(app);

    setTickCountdown(app, readOpeningPauseTicks(app.speedIndex));
    setPcLine(app, false);
    waitCountdown(app);
    // Read steps 4 to 9; the PC line is left as the pause set it until connect.
    if (!runHandshake(app, PcDrive::none, PcDrive::none, readStageLabel)) return failLink(app);

    enterStage(app, LinkStage::data);
    presentLinkScreen(app);  // no budget runs between the handshake and the first bit cycle
    receiveData(app);

    enterStage(app, LinkStage::check);
    if (!passesValidityAndChecksum(app.receive)) return failLink(app);

    showLinkMessage(s, LinkMessage::readOk);
    if (beforeWrite) {
        takeOverPagerBytes(app.working, app.receive);
        showTitleNumbers(app);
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
