/*
 * Tests a read of the pager against a simulated one, from the handshake to the image being taken
 * over or refused. The bytes go from the pager's eeprom into receive, and only an accepted image
 * goes on from there into working. The link state on entry decides how much of it is taken.
 * readPager does the transfer alone, while readCommand also shows the warning box around it. Each
 * test calls start() before it reads.
 */
#include "link/read_protocol.h"

#include <gtest/gtest.h>

#include "codeplug/codeplug_image.h"
#include "link/link_timing.h"
#include "sim/factory_eeprom.h"
#include "support/pager_app.h"

namespace {

/// A pager image unlike the default one in every byte that a read can take over.
PagerEeprom distinctPagerImage() {
    // Byte 0xFC lies outside what a plain read takes over, so changing it shows whether the read
    // stops in time. The checksum covers the other changes and must be written last.
    CodeplugImage img = asImage(factoryEeprom());
    img[0xCA] = 0x33;
    writeSerialNumber(img, 987654);
    img[0xFC] ^= 0x11;
    img[0xFF] = ImageChecksum(img);
    return img.bytes;
}

TEST(ReadPager, APlainReadTakesBytes00ToFBAndShowsTheNewNumbers) {
    PagerApp t;
    t.start();
    t.pager().eeprom = distinctPagerImage();
    const CodeplugImage before = t->working;
    readCommand(*t);
    EXPECT_EQ(t->link.state, LinkState::readAccepted);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(t->working[i], i <= 0xFB ? t.pager().eeprom[static_cast<std::size_t>(i)] : before[i]) << i;
    // All 256 bytes arrive in receive; it is only the copy into working that stops at 0xFB and
    // leaves the last four bytes as they were.
    EXPECT_EQ(t->receive, asImage(t.pager().eeprom));
    EXPECT_EQ(t.status(), "       Read code OK !!!");
    EXPECT_EQ(t.rowText(0, 0, 10), "SN:0987654");
    EXPECT_EQ(t.speaker.tones, std::vector<std::uint16_t>{kToneAccepted});
    EXPECT_EQ(t.clock.runsEntered, 1);
    EXPECT_EQ(t.clock.runsLeft, 1);
    EXPECT_FALSE(t->link.running);
}

// Only the entry state readBeforeWrite is special: it takes over four bytes and has its own status
// text, tone and exit state. Its accepted form, left over from an earlier run, counts as a plain
// read again.
TEST(ReadPager, EveryLinkStateButReadBeforeWriteGivesAPlainRead) {
    const struct {
        LinkState entry, exit;
        const char* status;
        std::uint16_t tone;
    } cases[] = {
        {LinkState::idle, LinkState::readAccepted, "       Read code OK !!!", kToneAccepted},
        {LinkState::readAccepted, LinkState::readAccepted, "       Read code OK !!!", kToneAccepted},
        {LinkState::readBeforeWriteAccepted, LinkState::readAccepted, "       Read code OK !!!",
         kToneAccepted},
        {LinkState::failed, LinkState::readAccepted, "       Read code OK !!!", kToneAccepted},
        {LinkState::readBeforeWrite, LinkState::readBeforeWriteAccepted, "Wait!  Read code OK !!!",
         kToneReadBeforeWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.entry));
        PagerApp t;
        t.start();
        t.pager().eeprom = distinctPagerImage();
        const CodeplugImage before = t->working;
        // readPager learns the kind of read from this field, so setting it is enough to stand in
        // for the command that would lead there.
        t->link.state = c.entry;
        readPager(*t);
        EXPECT_EQ(t->link.state, c.exit);
        EXPECT_EQ(t.status(), c.status);
        EXPECT_EQ(t.speaker.tones, std::vector<std::uint16_t>{c.tone});
        if (c.entry == LinkState::readBeforeWrite) {
            for (int i = 0; i < 256; ++i) {
                // Byte 0xCA and the three bytes 0xF1 to 0xF3 come from the pager, and the serial
                // number shown changes with them. Everything else in the working copy must
                // survive, since it is what the write after this read will send.
                const bool pagerOwned = i == 0xCA || (i >= 0xF1 && i <= 0xF3);
                EXPECT_EQ(t->working[i], pagerOwned ? t->receive[i] : before[i]) << i;
            }
            EXPECT_EQ(t.rowText(0, 0, 10), "SN:0987654");
        } else {
            EXPECT_EQ(t->working[0x10], t->receive[0x10]);
        }
    }
}

TEST(ReadPager, APagerThatNeverRaisesItsLineFailsTenTicksAfterThePause) {
    for (std::uint8_t speed : {0, 1, 2}) {
        SCOPED_TRACE(int(speed));
        PagerApp t(PagerFault::noAnswer);
        t.start({.portIndex = 0, .speedIndex = speed});
        const CodeplugImage before = t->working;
        const std::int64_t start = t.clock.time;
        readCommand(*t);
        EXPECT_EQ(t->link.state, LinkState::failed);
        EXPECT_EQ(t.status(), "Error!    Read-Start   ");
        EXPECT_EQ(t.rowAttrs(1, 57, 23), std::string(23, static_cast<char>(t->screen.attr(kAttrBoxFrame))));
        // A read that fails must not touch the working copy.
        EXPECT_EQ(t->working, before);
        EXPECT_EQ(t.speaker.tones, std::vector<std::uint16_t>{kToneFailed});
        // pause, 10 ticks, then the 5000-tick pause and the 3000-tick tone of a failure
        const double period = kTickDivisors[speed] * 1e9 / kTimerClockHz;
        const double ticks = static_cast<double>(t.clock.time - start) / period;
        // The pause before the handshake is 50 ticks longer at the fastest index, 2. The expected
        // total is thus 8510 ticks at speeds 0 and 1, and 8560 at speed 2.
        const double pause = speed == 2 ? 550 : 500;
        // The slack is larger below than above because a countdown set between two edges ends up
        // to one tick early, never late.
        EXPECT_GE(ticks, pause + 10 + 8000 - 3);
        EXPECT_LE(ticks, pause + 10 + 8000 + 1);
    }
}

TEST(ReadPager, RefusesAnImageThatFailsTheValidityTestOrTheChecksum) {
    PagerEeprom invalid = factoryEeprom();
    invalid[kOffPowerOnText] = 0x01;  // a control character in the title
    // With the checksum made right again, only the validity test can refuse this image. badSum
    // below is the opposite case: valid bytes with one bit of the checksum flipped.
    invalid[0xFF] = ImageChecksum(asImage(invalid));
    PagerEeprom badSum = distinctPagerImage();
    badSum[0xFF] ^= 0x01;
    PagerEeprom wraps = distinctPagerImage();  // a sum far over 256 that still checks out
    // Guards the third case: unless the sum goes past 256, an accepted image would say nothing
    // about a checksum that wraps.
    ASSERT_GT(
        0xBD +
            [&] {
                int s = 0;
                for (int i = 0; i < 0xFF; ++i) s += wraps[static_cast<std::size_t>(i)];
                return s;
            }(),
        256);
    const struct {
        const char* label;
        PagerEeprom image;
        bool accepted;
    } cases[] = {{"invalid with a right checksum", invalid, false},
                 {"valid with a wrong checksum", badSum, false},
                 {"a checksum that wraps", wraps, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PagerApp t;
        t.start();
        const CodeplugImage before = t->working;
        t.pager().eeprom = c.image;
        readPager(*t);
        // Even a refused image is left whole in receive; working is what a refusal protects.
        EXPECT_EQ(t->receive, asImage(c.image));
        if (c.accepted) {
            EXPECT_EQ(t->link.state, LinkState::readAccepted);
        } else {
            EXPECT_EQ(t->link.state, LinkState::failed);
            EXPECT_EQ(t.status(), "Error!    Read-Check-B ");
            EXPECT_EQ(t->working, before);
        }
    }
}

TEST(ReadCommand, DrawsTheReadBoxAndTakesItAwayAgain) {
    PagerApp t(PagerFault::noAnswer);
    t.start();
    const TextScreen before = t->screen.text;
    std::string boxRow;
    // Keeps the box row as it stood at the first present. By the time readCommand returns the box
    // is gone, so it has to be caught on the way.
    struct Peek : FakeTerminal {
        TestApp* t;
        std::string* row;
        void present(std::span<const std::uint8_t, 4000>) override {
            if (row->empty()) *row = t->rowText(19, 22, 36);
        }
    } peek;
    peek.t = &t;
    peek.row = &boxRow;
    t->platform.terminal = &peek;
    readCommand(*t);
    EXPECT_EQ(boxRow, "Warning: At this monent the pager is");
    // The comparison begins at row 2 because the status area in row 1 now shows the failure and so
    // differs from the saved screen.
    for (int r = 2; r < 25; ++r)
        EXPECT_EQ(t.rowText(r),
                  [&] {
                      std::string s;
                      for (int c = 0; c < 80; ++c) s += static_cast<char>(before.ch({r, c}));
                      return s;
                  }())
            << "row " << r;
}

TEST(ReadPager, WithNoPortAtAllFailsAtOnceAndTouchesNoDevice) {
    PagerApp t;
    // The address is cleared before start(), so that start-up finds no port and leaves portBase at
    // 0.
    t.ports.ports[0].address = 0;  // the table lists no port
    t.start();
    const int writesBefore = static_cast<int>(t.pager().pcEdges().size());
    // Recording is turned on before the read, so that a change of the PC line during the run would
    // turn up in pcEdges.
    t.pager().recordHistory(64);
    readPager(*t);
    EXPECT_EQ(t->portBase, 0);
    EXPECT_EQ(t->link.state, LinkState::failed);
    EXPECT_EQ(t.status(), "Error!    Read-Start   ");
    EXPECT_TRUE(t.pager().pcEdges().empty());
    EXPECT_EQ(writesBefore, 0);
    EXPECT_EQ(t.speaker.tones, std::vector<std::uint16_t>{kToneFailed});
}

TEST(LinkRun, DropsTheKeysTypedDuringTheRun) {
    PagerApp t;
    t.start();
    // Keys already waiting when the run begins stand in for keys typed during it. Both must be
    // thrown away, or F4 would start another read afterwards.
    t.keys.keys = {kKeyF4, asciiKey('x')};
    readPager(*t);
    EXPECT_TRUE(t.keys.keys.empty());
    EXPECT_EQ(t.keys.discarded, 2);
}

// A present takes time, and some handshake steps allow only 8 ticks, so the screen may be sent out
// only at stages that can bear the delay.
TEST(LinkRun, PresentsTheScreenOnlyWhereNoShortBudgetRuns) {
    // The status area at every present, in order: the stages a user can see.
    struct Recorder : FakeTerminal {
        TestApp* t;
        std::vector<std::string> seen;
        void present(std::span<const std::uint8_t, 4000>) override { seen.push_back(t->rowText(1, 57, 23)); }
    };
    PagerApp t;
    Recorder rec;
    rec.t = &t;
    t->platform.terminal = &rec;
    t.start();
    readPager(*t);
    // Synch. and the three Contrl stages are missing from the list: the run passes through them
    // without a present, and the screen goes from Connect straight to DataBit.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"Wait!     Read-Start   ", "Wait!     Read-Connect ",
                                                  "Wait!     Read-DataBit ", "       Read code OK !!!"}));
}

}  // namespace
