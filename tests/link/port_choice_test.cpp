/*
 * Checks how the link settles on one of three ports: at start-up from the command line, later
 * through useLinkPort, and when the device behind a port cannot be opened. PortsApp fills the
 * present slots of the table with RecordingLines, which log data writes and count claims and
 * releases. The table must be in place before start(), because start() picks the port and drives
 * its line to the rest level.
 */
#include "link/port_choice.h"

#include <gtest/gtest.h>

#include "link/read_protocol.h"
#include "platform/port_table.h"
#include "platform/ppdev_port_lines.h"
#include "support/test_app.h"

namespace {

struct RecordingLines : PortLines {
    std::vector<std::uint8_t> writes;
    int claims = 0, releases = 0;
    bool claim(std::string*) override {
        ++claims;
        return true;
    }
    bool release(std::string*) override {
        ++releases;
        return true;
    }
    void writeData(std::uint8_t v) override { writes.push_back(v); }
    std::uint8_t readStatus() override { return 0xFF; }
};

struct PortsApp : TestApp {
    PortTable ports;
    // Borrowed pointers into the table, which owns the objects; null for an absent port, so check
    // before use.
    std::array<RecordingLines*, 3> lines{};
    /// Ports present by index (true: present).
    explicit PortsApp(std::array<bool, 3> present) {
        for (int i = 0; i < 3; ++i) {
            if (!present[static_cast<std::size_t>(i)]) continue;
            auto l = std::make_unique<RecordingLines>();
            lines[static_cast<std::size_t>(i)] = l.get();
            ports.ports[static_cast<std::size_t>(i)] =
                PortEntry{.address = kClassicPortAddresses[static_cast<std::size_t>(i)],
                          .lines = std::move(l),
                          .name = ""};
        }
        app->platform.ports = &ports;
    }
};

TEST(PortChoice, StartUpTakesTheChosenPortOrFallsBackToLpt1AndRestsTheLine) {
    // The fallback goes to index 0 without searching further: with LPT3 alone present, choosing
    // index 1 ends at index 0 and base 0, not at 0x03BC.
    const struct {
        const char* label;
        std::array<bool, 3> present;
        std::uint8_t chosen, index;
        std::uint16_t base;
    } cases[] = {
        {"LPT2 present", {true, true, false}, 1, 1, 0x0278},
        {"LPT3 absent gives LPT1", {true, true, false}, 2, 0, 0x0378},
        {"LPT3 present", {false, false, true}, 2, 2, 0x03BC},
        {"LPT2 absent, and LPT1 as well", {false, false, true}, 1, 0, 0},
        {"no port at all", {false, false, false}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PortsApp t(c.present);
        t.start({.portIndex = c.chosen, .speedIndex = 1});
        EXPECT_EQ(t->portIndex, c.index);
        EXPECT_EQ(t->portBase, c.base);
        for (int i = 0; i < 3; ++i) {
            RecordingLines* l = t.lines[static_cast<std::size_t>(i)];
            if (!l) continue;
            const bool inUse = i == c.index && c.base != 0;
            EXPECT_EQ(l->writes, inUse ? std::vector<std::uint8_t>{0xFD} : std::vector<std::uint8_t>{}) << i;
            // A port is given back after the rest level is written; an unmatched claim would keep
            // it held between runs.
            EXPECT_EQ(l->claims, l->releases);
        }
    }
}

TEST(PortChoice, ChoosingAnotherPortRestsTheLineThere) {
    PortsApp t({true, false, true});
    t.start();
    useLinkPort(*t, 2);
    EXPECT_EQ(t->portBase, 0x03BC);
    EXPECT_EQ(t.lines[2]->writes, std::vector<std::uint8_t>{0xFD});
    useLinkPort(*t, 1);  // absent: nothing to drive
    EXPECT_EQ(t->portBase, 0);
    // One write each: the rest level at start-up on LPT1 and the one on LPT3. Choosing the absent
    // LPT2 added none.
    EXPECT_EQ(t.lines[0]->writes.size() + t.lines[2]->writes.size(), 2u);
}

TEST(PortChoice, ADeviceThatCannotBeOpenedFailsTheRunAsAMissingPagerAndSaysWhy) {
    TestApp t;
    PortTable ports;
    ports.ports[0] = PortEntry{.address = 0x0378,
                               .lines = std::make_unique<PpdevPortLines>("/dev/rv417k-no-such-port"),
                               .name = "/dev/rv417k-no-such-port"};
    t->platform.ports = &ports;
    t.start();
    std::string why = linkPortError(*t);
    EXPECT_NE(why.find("/dev/rv417k-no-such-port"), std::string::npos) << why;  // from the rest level
    // Replaces the error kept at start-up, so the text checked further down has to come from
    // readPager.
    keepPortError(*t, "");
    readPager(*t);
    EXPECT_EQ(t->link.state, LinkState::failed);
    // A pager that never answers gives this same status text; the actual cause is found in
    // linkPortError.
    EXPECT_EQ(t.rowText(1, 57, 23), "Error!    Read-Start   ");
    why = linkPortError(*t);
    EXPECT_NE(why.find("LPT1"), std::string::npos) << why;
    // The system's own text for a missing file, passed on in the message beside the port's name.
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}

}  // namespace
