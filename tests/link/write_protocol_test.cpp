/*
 * Runs writeCommand against a simulated pager and checks how an attempt ends. The command reads
 * the pager, writes the working image, reads it back and compares the two. A match calls the
 * resume function and restores the field handler, while a failure leaves transferFailedHandler in
 * focus, where C cancels and R tries again. Faults are set on the pager, or bytes changed through
 * a wrapper around its port lines, to make a chosen step fail. The tests share one resume counter.
 */
#include "link/write_protocol.h"

#include <gtest/gtest.h>

#include "codeplug/codeplug_image.h"
#include "link/link_timing.h"
#include "sim/factory_eeprom.h"
#include "support/pager_app.h"

namespace {

// Shared by the tests, so each sets it to 0 just before writeCommand. A final 1 means the resume
// function ran once, and 0 that the failure box still holds it back.
int resumed = 0;
void countResume(App&) {
    ++resumed;
}

/// The working image after an edit, so that a write changes the pager.
void editWorkingImage(App& app) {
    // XOR changes the byte whatever it held. Both offsets lie within the compared range 00 to EE,
    // so a pager that keeps its old bytes fails the compare.
    app.working[0x10] ^= 0x01;
    app.working[0x40] ^= 0x10;
}

// Characters only, row after row without separators: a change of attribute alone goes unnoticed.
std::string screenRows(const TextScreen& s) {
    std::string out;
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) out += static_cast<char>(s.ch({r, c}));
    return out;
}

TEST(WriteCommand, WritesTheImageWithThePagersOwnBytesAndRunsTheResumePoint) {
    PagerApp t;
    t.start();
    editWorkingImage(*t);
    const std::string before = desktop(t->screen.text);
    const FieldHandler handler = t->focus.handler;
    resumed = 0;
    writeCommand(*t, countResume);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(t->focus.handler, handler);
    EXPECT_EQ(t.status(), "       Save code OK !!!");
    EXPECT_EQ(desktop(t->screen.text), before);
    // The pager's serial number and byte 0xCA came across; the rest is the edited image.
    const PagerEeprom& f = factoryEeprom();
    EXPECT_EQ(t->working[0xCA], f[0xCA]);
    EXPECT_EQ(readSerialNumber(t->working), 123456u);
    // The checksum must be taken after the pager's own bytes are merged in, or it would not fit
    // the image sent.
    EXPECT_EQ(t->working[0xFF], ImageChecksum(t->working));
    EXPECT_EQ(asImage(t.pager().eeprom), t->working);
    EXPECT_EQ(t.pager().completedWrites(), 1);
    EXPECT_EQ(t.speaker.tones, (std::vector<std::uint16_t>{kToneReadBeforeWrite, kToneReadBeforeWrite}));
    // Equal counts show that each timed run entered was also left.
    EXPECT_EQ(t.clock.runsEntered, 3);
    EXPECT_EQ(t.clock.runsLeft, 3);
}

TEST(WriteCommand, KeptBytesEFToFFOfThePagerStillPassTheCompare) {
    PagerApp t(PagerFault::keepTail);
    t.start();
    editWorkingImage(*t);
    t->working[0xF8] ^= 0x04;  // a dealer digit: in the tail the pager keeps
    resumed = 0;
    writeCommand(*t, countResume);
    EXPECT_EQ(resumed, 1);
    // Byte 0x10 arrived while 0xF8 did not, so the write took effect and the difference in the
    // tail was tolerated.
    EXPECT_EQ(t.pager().eeprom[0x10], t->working[0x10]);
    EXPECT_NE(t.pager().eeprom[0xF8], t->working[0xF8]);
}

/// Lines that change one byte of the pager (with a fitting checksum) before the read-back
/// (claims: the rest level at start-up, the read before write, the write, the read-back).
struct TamperingLines : PortLines {
    SimPortLines inner;
    int claims = 0;
    int tamperOnClaim;
    int offset;
    TamperingLines(LinkClock* clock, int claim, int off)
        : inner(clock, PagerFault::none, 0, ""), tamperOnClaim(claim), offset(off) {}
    bool claim(std::string* err) override {
        // Counted before the comparison, so the first claim is number 1. The change precedes the
        // inner claim, so the transfer that follows already sees it.
        if (++claims == tamperOnClaim) {
            auto& e = inner.pager().eeprom;
            e[static_cast<std::size_t>(offset)] ^= 0x01;
            // Computed after the flip, so that the read-back is accepted and the compare alone
            // decides the outcome.
            e[0xFF] = ImageChecksum(asImage(e));
        }
        return inner.claim(err);
    }
    bool release(std::string* err) override { return inner.release(err); }
    void writeData(std::uint8_t v) override { inner.writeData(v); }
    std::uint8_t readStatus() override { return inner.readStatus(); }
};

TEST(WriteCommand, ComparesBytes00ToEEOnly) {
    // Both sides of the limit: 00 and EE are the first and last bytes compared, EF and FE lie
    // beyond it. FF is left out because the tampering rewrites it as the checksum.
    for (int offset : {0x00, 0xEE, 0xEF, 0xFE}) {
        SCOPED_TRACE(offset);
        PagerApp t;
        // Installed before start(), since setting the rest level there is claim 1; the read-back
        // is then claim 4.
        auto* lines = t.putLines(0, std::make_unique<TamperingLines>(&t.clock, 4, offset), 0x0378);
        (void)lines;
        t.start();
        resumed = 0;
        writeCommand(*t, countResume);
        if (offset <= 0xEE) {
            EXPECT_EQ(resumed, 0);
            EXPECT_EQ(t->focus.handler, transferFailedHandler);
            EXPECT_EQ(t->link.state, LinkState::failed);
            // No link failed: the status area is as the read-back left it.
            EXPECT_EQ(t.status(), "Wait!  Read code OK !!!");
        } else {
            EXPECT_EQ(resumed, 1);
        }
    }
}

TEST(WriteCommand, FailureBoxWaitsForCancelAndRestoresTheScreen) {
    PagerApp t(PagerFault::noRetain);
    t.start();
    editWorkingImage(*t);
    const std::string before = desktop(t->screen.text);
    const FieldHandler handler = t->focus.handler;
    resumed = 0;
    writeCommand(*t, countResume);
    ASSERT_EQ(t->focus.handler, transferFailedHandler);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(t->link.state, LinkState::failed);
    EXPECT_EQ(t.rowText(17, 18, 46), "Warning !! Transmission of EEPROM data failed.");
    EXPECT_EQ(t.rowText(19, 18, 46), "       \xB3  Cancel  \xB3         \xB3  Retry  \xB3       ");
    EXPECT_EQ(t.rowText(18, 25, 12), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    // The row starts at column 18, which puts the C of Cancel at 18 + 10 = 28 and the R of Retry
    // at 49. These hot letters have the lowest attribute bit cleared; column 29, the next letter,
    // keeps the plain box text.
    EXPECT_EQ(t->screen.text.attr({19, 28}), t->screen.attr(kAttrBoxText) & 0xFE);
    EXPECT_EQ(t->screen.text.attr({19, 49}), t->screen.attr(kAttrBoxText) & 0xFE);
    EXPECT_EQ(t->screen.text.attr({19, 29}), t->screen.attr(kAttrBoxText));
    // The read-back found the old image: the failure box shows, with no link error.
    EXPECT_EQ(t.status(), "Wait!  Read code OK !!!");
    EXPECT_EQ(t->working[0xFF], ImageChecksum(t->working));

    const std::string boxShown = screenRows(t->screen.text);
    // None of these keys is C or R, so the box must neither change nor close, not even on Enter or
    // Esc.
    for (Key k : {kKeyEnter, kKeyEsc, kKeyUp, kKeyF2, kKeyF4, kKeyAltF, asciiKey('x'), asciiKey(' ')}) {
        t.press(k);
        EXPECT_EQ(screenRows(t->screen.text), boxShown);
        EXPECT_EQ(t->focus.handler, transferFailedHandler);
    }
    EXPECT_EQ(resumed, 0);
    t.press(asciiKey('c'));
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(t->focus.handler, handler);
    EXPECT_EQ(desktop(t->screen.text), before);
}

TEST(WriteCommand, RetryKeepsTheFirstSavedScreenAcrossAnyNumberOfAttempts) {
    PagerApp t(PagerFault::noRetain);
    t.start();
    editWorkingImage(*t);
    const std::string before = desktop(t->screen.text);
    resumed = 0;
    writeCommand(*t, countResume);
    // Sends R, r, R, so both cases count as Retry. Had an attempt saved the screen anew, it would
    // have captured the failure box, and the last desktop comparison would fail.
    for (int i = 0; i < 3; ++i) {
        t.press(asciiKey(i % 2 ? 'r' : 'R'));
        ASSERT_EQ(t->focus.handler, transferFailedHandler);
    }
    EXPECT_EQ(resumed, 0);
    t.pager().setFault(PagerFault::none);
    t.press(asciiKey('R'));
    // The resume function given to the first writeCommand survives the retries and runs once, on
    // the success.
    EXPECT_EQ(resumed, 1);
    EXPECT_NE(t->focus.handler, transferFailedHandler);
    EXPECT_EQ(desktop(t->screen.text), before);
    EXPECT_EQ(asImage(t.pager().eeprom), t->working);
    EXPECT_EQ(t.status(), "       Save code OK !!!");
}

TEST(WriteCommand, EveryFailureEndsInTheFailureBoxWithTheChecksumCurrent) {
    // Ordered by how far the attempt gets: two stop in the read before the write, two during the
    // write, and the last passes both transfers but fails the compare.
    const struct {
        const char* label;
        PagerFault fault;
        int bits;
        const char* status;
        bool wrote;  ///< reached the write, so byte 0xFF is the checksum of the image
    } cases[] = {
        {"no answer", PagerFault::noAnswer, 0, "Error!    Read-Start   ", false},
        {"no wake", PagerFault::noWake, 0, "Error!    Read-Connect ", false},
        {"stops acknowledging", PagerFault::stopAck, 100, "Error!    Write-DataB  ", true},
        {"stops at once", PagerFault::stopAck, 0, "Error!    Write-DataB  ", true},
        {"keeps nothing", PagerFault::noRetain, 0, "Wait!  Read code OK !!!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PagerApp t(c.fault, c.bits);
        t.clock.pollStep = 2000;
        t.start();
        editWorkingImage(*t);
        resumed = 0;
        writeCommand(*t, countResume);
        EXPECT_EQ(t->focus.handler, transferFailedHandler);
        EXPECT_EQ(t->link.state, LinkState::failed);
        EXPECT_EQ(t.status(), c.status);
        EXPECT_EQ(resumed, 0);
        if (c.wrote) {
            EXPECT_EQ(t->working[0xFF], ImageChecksum(t->working));
        }
        // Even a write broken off part way leaves the pager's old contents whole.
        EXPECT_EQ(t.pager().eeprom, factoryEeprom());
        // The pager is ready again for the next attempt.
        t.pager().setFault(PagerFault::none);
        t.press(asciiKey('r'));
        EXPECT_EQ(resumed, 1);
        EXPECT_EQ(asImage(t.pager().eeprom), t->working);
    }
}

}  // namespace
