#include "link/write_protocol.h"

#include "codeplug/codeplug_image.h"
#include "link/link_handshake.h"
#include "link/link_timing.h"
#include "link/read_protocol.h"
#include "link/status_area.h"
#include "screen/popup_windows.h"
#include "screen/text_block.h"

namespace {
constexpr int kWriteBoxCols = popupGeometry(PopupKind::writeBox).cols;
constexpr auto kWriteBoxText = textBlock<kWriteBoxCols>(  //
    "**********************************************",     //
    " Warning: At this monent the pager is being",        //
    "          write with message.",                      //
    "**********************************************");
constexpr auto kFailureBoxText = textBlock<kWriteBoxCols>(  //
    "Warning !! Transmission of EEPROM data failed.",       //
    "       ┌──────────┐         ┌─────────┐       ",       //
    "       │  Cancel  │         │  Retry  │       ",       //
    "       └──────────┘         └─────────┘       ");
constexpr Cell kCancelLetter{19, 28}, kRetryLetter{19, 49};

void enterStage(App& app, LinkStage stage) {
    enterLinkStage(app, stage, writeStageLabel(stage));
}

/// Every bit most significant first, the PC line low for a 1; the pager's pulse paces it.
bool sendData(App& app) {
    for (int i = 0; i < kImageSize; ++i) {
        const std::uint8_t byte = app.working[i];
        for (int bit = 7; bit >= 0; --bit) {
            setTickCountdown(app, kWriteBitTicks);
            setPcLine(app, (byte >> bit & 1) == 0);
            if (!awaitPagerPulse(app)) return false;
        }
    }
    return true;
}

void showFailureBox(App& app) {
    Screen& s = app.screen;
    app.link.state = LinkState::failed;
    drawPopup(s, PopupKind::writeBox, kFailureBoxText.cells);
    // Clears the lowest foreground bit to set the hot letters apart: 0x1F would become 0x1E.
    for (Cell c : {kCancelLetter, kRetryLetter}) s.text.putAttr(c, s.text.attr(c) & 0xFE);
    // Both keys of the box put this handler back before anything else can fail, so a second
    // failure never saves the box's own handler here.
    app.link.savedHandler = app.focus.handler;
    app.focus.handler = transferFailedHandler;
}

void finishCommand(App& app) {
    // Taken out and cleared before the call, so a resume point that starts another command does
    // not have its new one wiped afterwards.
    const ResumePoint resume = app.link.resume;
    app.link.resume = nullptr;
    if (resume) resume(app);
}

/// Steps 2 to 7 of the command; the write box area is already saved.
void attemptWrite(App& app) {
    Screen& s = app.screen;
    drawPopup(s, PopupKind::writeBox, kWriteBoxText.cells);

    app.link.state = LinkState::readBeforeWrite;
    readCommand(app);
    if (app.link.state != LinkState::readBeforeWriteAccepted) return showFailureBox(app);

    // writePager leaves the state alone on success, so failed after it can only come from this
    // run.
    app.link.state = LinkState::idle;
    writePager(app);
    if (app.link.state == LinkState::failed) return showFailureBox(app);

    // This second read refills app.receive with what the pager now holds, for the comparison
    // below.
    app.link.state = LinkState::readBeforeWrite;
    readCommand(app);
    if (app.link.state != LinkState::readBeforeWriteAccepted) return showFailureBox(app);

    if (firstReadBackDifference(app.working, app.receive) >= 0) return showFailureBox(app);

    showSaveMark(s);
    restoreWriteBoxArea(s, app.areas);
    finishCommand(app);
}
}  // namespace

// The area is saved here and not in attemptWrite: on Retry the failure box is on the screen and
// would be saved in place of what lay under it.
void writeCommand(App& app, ResumePoint resume) {
    app.link.resume = resume;
    saveWriteBoxArea(app.screen, app.areas);
    attemptWrite(app);
}

void transferFailedHandler(App& app, Key key) {
    switch (charOf(key)) {
        case 'c':
        case 'C':
            restoreWriteBoxArea(app.screen, app.areas);
            app.focus.handler = app.link.savedHandler;
            finishCommand(app);
            break;
        case 'r':
        case 'R':
            app.focus.handler = app.link.savedHandler;
            attemptWrite(app);
            break;
        default:
            break;
    }
}

void writePager(App& app) {
    Screen& s = app.screen;
    app.working[kOffChecksum] = ImageChecksum(app.working);
    app.link.stage = LinkStage::start;
    showLinkMessage(s, LinkMessage::writeStart);
    presentLinkScreen(app);
    beginLinkRun(app);
    if (!linkHasPort(app)) return failLink(app);

    setTickCountdown(app, writeOpeningPauseTicks(app.speedIndex));
    setPcLine(app, false);
    waitCountdown(app);
    // Write steps 2 to 7; unlike a read, the last step raises the PC line: the pager sees a
    // write coming.
    if (!runHandshake(app, PcDrive::low, PcDrive::high, writeStageLabel)) return failLink(app);

    enterStage(app, LinkStage::data);
    if (!sendData(app)) return failLink(app);

    enterStage(app, LinkStage::check);
    setTickCountdown(app, kWriteCheckTicks);  // the PC line keeps the level of the last bit
    if (!awaitPagerPulse(app)) return failLink(app);

    showLinkMessage(s, LinkMessage::writeOk);
    setTickCountdown(app, kWriteClosingPauseTicks);
    presentLinkScreen(app);  // a fixed pause: nothing to miss while the screen is shown
    waitCountdown(app);
    releaseLink(app);
}
