// Every handshake budget of a read and of a write, to the tick, against a scripted line.
#include <gtest/gtest.h>

#include "link/read_protocol.h"
#include "link/status_area.h"
#include "link/write_protocol.h"
#include "platform/port_table.h"
#include "support/scripted_lines.h"
#include "support/test_app.h"

namespace {

using Answer = ScriptedLines::Answer;

// An app whose first port is a line that answers by script. The script is called with the index of
// a countdown within the run and the times at which that countdown starts and ends.
struct ScriptedApp : TestApp {
    PortTable ports;
    ScriptedLines* lines = nullptr;
    explicit ScriptedApp(ScriptedLines::Script script) {
        auto l = std::make_unique<ScriptedLines>(app.get(), std::move(script));
        // The port table takes ownership in the next statement, so the plain pointer is fetched
        // first; it stays valid as long as ports does.
        lines = l.get();
        ports.ports[0] = PortEntry{.address = 0x0378, .lines = std::move(l), .name = "scripted"};
        app->platform.ports = &ports;
        clock.pollStep = 1000;
    }
    std::string status() const { return rowText(1, 57, 23); }
};

/// The handshake answers of a read (index: countdown of the run), then data bits of bits(b).
ScriptedLines::Step readScript(int i, std::int64_t start, std::int64_t period,
                               std::function<bool(int)> bits) {
    // One and a half ticks after the countdown starts, which is inside even the handshake's
    // budgets of 8 ticks.
    const std::int64_t soon = start + period * 3 / 2;
    switch (i) {
        case 0:
            return {};  // the start-up pause
        case 1:
        case 3:
            return {Answer::high, soon};
        case 2:
            return {Answer::low, soon};
        case 4:
        case 5:
        case 6:
            return {Answer::pulse, soon};
        default:
            // Each data bit takes two countdowns and is answered in the second: index 8 carries
            // bit 0, index 10 bit 1 and index 4102 bit 2047. The level is there from the
            // countdown's start, and high means one.
            if (i >= 7 && i < 7 + 4096 && (i - 7) % 2 == 1) {
                const bool b = bits((i - 7) / 2);
                return {b ? Answer::high : Answer::low, start};
            }
            return {};
    }
}

ScriptedLines::Step writeScript(int i, std::int64_t start, std::int64_t period) {
    const std::int64_t soon = start + period * 3 / 2;
    switch (i) {
        case 0:
            return {};
        case 1:
        case 3:
            return {Answer::high, soon};
        case 2:
            return {Answer::low, soon};
        default:
            // Here each data bit takes one countdown, not two as in a read. Indexes 4 to 6 are the
            // control pulses, 7 to 2054 the 2048 data bits and 2055 the check pulse; after that
            // nothing is scripted.
            return i <= 2055 ? ScriptedLines::Step{Answer::pulse, soon} : ScriptedLines::Step{};
    }
}

// One countdown of a read or a write, the answer it waits for, and what the status area and the
// link must say when that answer comes too late.
struct BudgetCase {
    const char* label;
    bool write;
    int index;  ///< countdown of the run under test
    Answer answer;
    const char* failText;  ///< status area, columns 64..79, when the budget is missed
    LinkStage stage;       ///< the stage the run records for it
};

/// The recorded stage names the label that the status area shows.
void expectStageShown(ScriptedApp& t, bool write, LinkStage stage) {
    EXPECT_EQ(t->link.stage, stage);
    // The start stage is left out of the label comparison; its text is still covered by failText.
    if (stage == LinkStage::start) return;
    const auto label = write ? writeStageLabel(stage) : readStageLabel(stage);
    // Seven columns from 72 hold the label in both directions. "Read-" ends in column 71, which
    // leaves "Connect"; "Write-" is one longer, so its hyphen counts as part of the label, as in
    // "-Cont-B".
    EXPECT_EQ(t.rowText(1, 72, 7), std::string(label.begin(), label.end()));
}

// Data bits begin at index 7, so 15 is the first bit of the second byte and 7 + 2047 = 2054 the
// last bit of the image. The check pulse follows at 2055.
const BudgetCase kBudgetCases[] = {
    {"read step 4, pager line high in 10", false, 1, Answer::high, "   Read-Start   ", LinkStage::start},
    {"read step 5, Connect in 10000", false, 2, Answer::low, "   Read-Connect ", LinkStage::connect},
    {"read step 6, Synch. in 8", false, 3, Answer::high, "   Read-Synch.  ", LinkStage::sync},
    {"read step 7, Contrl1 pulse in 8", false, 4, Answer::pulse, "   Read-Contrl1 ", LinkStage::control1},
    {"read step 8, Contrl2 pulse in 8", false, 5, Answer::pulse, "   Read-Contrl2 ", LinkStage::control2},
    {"read step 9, Contrl3 pulse in 2500", false, 6, Answer::pulse, "   Read-Contrl3 ", LinkStage::control3},
    {"write step 2, pager line high in 10", true, 1, Answer::high, "   Write-Start  ", LinkStage::start},
    {"write step 3, -Cont-B in 10000", true, 2, Answer::low, "   Write-Cont-B ", LinkStage::connect},
    {"write step 4, -Sync.B in 8", true, 3, Answer::high, "   Write-Sync.B ", LinkStage::sync},
    {"write step 5, -SetB-0 pulse in 8", true, 4, Answer::pulse, "   Write-SetB-0 ", LinkStage::control1},
    {"write step 6, -SetB-2 pulse in 8", true, 5, Answer::pulse, "   Write-SetB-2 ", LinkStage::control2},
    {"write step 7, -SetB-3 pulse in 2500", true, 6, Answer::pulse, "   Write-SetB-3 ", LinkStage::control3},
    {"write, first data bit in 65", true, 7, Answer::pulse, "   Write-DataB  ", LinkStage::data},
    {"write, ninth data bit in 65", true, 15, Answer::pulse, "   Write-DataB  ", LinkStage::data},
    {"write, last data bit in 65", true, 7 + 2047, Answer::pulse, "   Write-DataB  ", LinkStage::data},
    {"write step 9, -CheckB pulse in 10000", true, 2055, Answer::pulse, "   Write-CheckB ", LinkStage::check},
};

// Each of the 16 cases runs at three speeds, once just in time and once just late, which makes 96
// runs. All other countdowns get prompt answers, so only the one under test can decide the
// outcome.
TEST(LinkBudget, AnAnswerOnTheLastTickPassesAndOneTickLaterFails) {
    for (std::uint8_t speed : {0, 1, 2}) {
        for (const BudgetCase& c : kBudgetCases) {
            for (bool late : {false, true}) {
                SCOPED_TRACE(std::string(c.label) + (late ? ", one tick late" : ", on the last tick") +
                             ", speed index " + std::to_string(speed));
                // The script needs the period of the app's own line, but the app is built from the
                // script. The lambda holds this pointer by reference, and it must be set before
                // start() or a transfer can call the script.
                ScriptedApp* self = nullptr;
                ScriptedApp t([&](int i, std::int64_t start, std::int64_t end) {
                    const std::int64_t period = self->lines->period();
                    ScriptedLines::Step s = c.write ? writeScript(i, start, period)
                                                    : readScript(i, start, period, [](int) { return true; });
                    // Replaces the scripted answer by one that comes half a tick before or after
                    // the countdown's end, clear of the edge itself, so rounding cannot move it to
                    // the other side.
                    if (i == c.index) s = {c.answer, end + (late ? period / 2 : -period / 2)};
                    // Case 1 waits for a high line. If the line already rested high, the wait
                    // would end at once and the time of the answer would not matter.
                    if (c.index == 1 && i == 0) s = {Answer::low, start};  // a line that rests low
                    return s;
                });
                self = &t;
                t.start({.portIndex = 0, .speedIndex = speed});
                if (c.write) {
                    t->link.state = LinkState::idle;
                    writePager(*t);
                } else {
                    readPager(*t);
                }
                if (late) {
                    // A missed budget must end the run in the failed state, with the stage that
                    // missed it both recorded and shown.
                    EXPECT_EQ(t->link.state, LinkState::failed);
                    EXPECT_EQ(t.rowText(1, 57, 6), "Error!");
                    EXPECT_EQ(t.rowText(1, 64, 16), c.failText);
                    expectStageShown(t, c.write, c.stage);
                } else if (c.write) {
                    EXPECT_EQ(t->link.state, LinkState::idle);
                    EXPECT_EQ(t.rowText(1, 64, 16), "Write code OK !!");
                    EXPECT_EQ(t->link.stage, LinkStage::check);
                } else {
                    // Past the handshake: the scripted data (all ones) fails the tests.
                    EXPECT_EQ(t.rowText(1, 64, 16), "   Read-Check-B ");
                    expectStageShown(t, false, LinkStage::check);
                }
                // Each claim of the port is matched by a release, whether the run passed or
                // failed.
                EXPECT_EQ(t.lines->releases, t.lines->claims);
            }
        }
    }
}

TEST(LinkHandshake, DrivesThePcLineInEachStepAsAReadOrAWriteDoes) {
    // (countdown, PC line high) of every PC line write up to the last handshake step: the two
    // runs differ in the first step (a write drives the line low) and the last (a write raises it).
    struct DriveCase {
        const char* run;
        bool write;
        std::vector<std::pair<int, bool>> drives;
    };
    // Each pair is a countdown's index and the level driven during it. A read has no entry for 1
    // because its line is already low from 0, and none for 6 because it does not raise the line
    // there.
    const DriveCase cases[] = {
        {"read", false, {{0, false}, {2, true}, {3, false}, {4, true}, {5, false}}},
        {"write", true, {{0, false}, {1, false}, {2, true}, {3, false}, {4, true}, {5, false}, {6, true}}},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.run);
        ScriptedApp* self = nullptr;
        ScriptedApp t([&](int i, std::int64_t start, std::int64_t) {
            const std::int64_t period = self->lines->period();
            return c.write ? writeScript(i, start, period)
                           : readScript(i, start, period, [](int) { return true; });
        });
        self = &t;
        t.start();
        t.lines->pcWrites.clear();  // the rest level that start-up writes
        t->link.state = LinkState::idle;
        if (c.write)
            writePager(*t);
        else
            readPager(*t);
        std::vector<std::pair<int, bool>> drives;
        // From index 7 on a write drives its data bits, which are not part of the handshake.
        for (const auto& w : t.lines->pcWrites)
            if (w.first <= 6) drives.push_back(w);
        EXPECT_EQ(drives, c.drives);
    }
}

TEST(ReadPager, TheFirstBitAfterDataBitIsBit7OfByte0) {
    // One bit set at the start and one at the end of the stream.
    ScriptedApp* self = nullptr;
    ScriptedApp t([&](int i, std::int64_t start, std::int64_t) {
        return readScript(i, start, self->lines->period(),
                          [](int b) { return b == 0 || b == 2047 || b == 9; });
    });
    self = &t;
    t.start();
    readPager(*t);
    // Stream bit b lands in byte b / 8 under the mask 0x80 >> (b % 8). Bit 0 gives 0x80 in byte 0,
    // bit 9 gives 0x40 in byte 1 and bit 2047 gives 0x01 in byte 0xFF.
    EXPECT_EQ(t->receive[0x00], 0x80);
    EXPECT_EQ(t->receive[0x01], 0x40);
    EXPECT_EQ(t->receive[0xFF], 0x01);
    for (int i = 2; i < 0xFF; ++i) EXPECT_EQ(t->receive[i], 0) << i;
    // The receive buffer keeps the bits even though the read ends in failure, which is what lets
    // the checks above look at them.
    EXPECT_EQ(t->link.state, LinkState::failed);  // such an image is refused
}

TEST(WritePager, SendsEachByteMostSignificantBitFirstLowForAOne) {
    ScriptedApp* self = nullptr;
    ScriptedApp t([&](int i, std::int64_t start, std::int64_t) {
        return writeScript(i, start, self->lines->period());
    });
    self = &t;
    t.start();
    // As 7 is odd, the 255 values are all different modulo 256, so swapped or shifted bytes would
    // show. Byte 0xFF is left alone here.
    for (int i = 0; i < 0xFF; ++i) t->working[i] = static_cast<std::uint8_t>(i * 7 + 3);
    t->link.state = LinkState::idle;
    writePager(*t);
    ASSERT_EQ(t->link.state, LinkState::idle);
    CodeplugImage sent{};
    // Rebuilds the image from the levels driven during the data countdowns. Byte 0 is 3, so of
    // indexes 7 to 14 only 13 and 14 are low: b = 6 gives the mask 0x02 and b = 7 gives 0x01.
    for (auto [index, high] : t.lines->pcWrites) {
        if (index < 7 || index >= 7 + 2048) continue;
        const int b = index - 7;
        if (!high) sent[b / 8] |= static_cast<std::uint8_t>(0x80 >> (b % 8));
    }
    EXPECT_EQ(sent, t->working);
    // The loop above did not fill this byte, so the write itself must have left the right checksum
    // in the working copy.
    EXPECT_EQ(t->working[0xFF], ImageChecksum(t->working));
}

}  // namespace
