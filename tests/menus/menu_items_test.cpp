// The Program and System menus on a table of ports: the port rows, choosing a port, and the
// read and the write started from the menu, with a simulated pager or an empty cable.

#include "menus/menu_items.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codeplug/default_image.h"
#include "link/read_protocol.h"
#include "link/write_protocol.h"
#include "platform/port_table.h"
#include "sim/sim_port_lines.h"
#include "support/test_app.h"

namespace {

// A port with nothing on its cable: the pager line stays low. Keeps what was written.
struct EmptyCable : PortLines {
    std::vector<std::uint8_t> written;
    bool claim(std::string*) override { return true; }
    bool release(std::string*) override { return true; }
    void writeData(std::uint8_t value) override { written.push_back(value); }
    std::uint8_t readStatus() override { return 0x00; }
};

std::string repeat(std::uint8_t attr, int n) {
    return std::string(static_cast<std::size_t>(n), static_cast<char>(attr));
}

// The cells of a rectangle where two screens differ, "row r col c: char/attr was -> is".
std::string cellsDiff(const TextScreen& was, const TextScreen& is, Rect area) {
    std::string out;
    for (int r = area.corner.row; r < area.corner.row + area.rows; ++r)
        for (int c = area.corner.col; c < area.corner.col + area.cols; ++c)
            if (was.ch({r, c}) != is.ch({r, c}) || was.attr({r, c}) != is.attr({r, c}))
                out += "row " + std::to_string(r) + " col " + std::to_string(c) + ": " +
                       std::to_string(was.ch({r, c})) + "/" + std::to_string(was.attr({r, c})) + " -> " +
                       std::to_string(is.ch({r, c})) + "/" + std::to_string(is.attr({r, c})) + "\n";
    return out;
}

constexpr Rect kDesktopAndKeyBar{{2, 0}, 23, kScreenCols};

// A valid pager image that differs from the default image in its title and Serial Number.
PagerEeprom pagerImage() {
    CodeplugImage image = defaultImage();
    image[kOffPowerOnText] = 'Z';
    writeSerialNumber(image, 4242);
    image[kOffChecksum] = ImageChecksum(image);
    return image.bytes;
}

// An App on a table of ports.
struct PortsApp {
    TestApp t;
    PortTable table;
    std::array<EmptyCable*, kPortCount> cables{};

    /// Empty cables on the ports with an address; the others are absent.
    void start(std::array<std::uint16_t, kPortCount> addresses, std::uint8_t portIndex = 0) {
        for (int n = 0; n < kPortCount; ++n) {
            PortEntry& e = table.ports[static_cast<std::size_t>(n)];
            e.address = addresses[static_cast<std::size_t>(n)];
            if (e.address == 0) continue;
            auto cable = std::make_unique<EmptyCable>();
            cables[static_cast<std::size_t>(n)] = cable.get();
            e.lines = std::move(cable);
        }
        t->platform.ports = &table;
        LinkSwitches switches;
        switches.portIndex = portIndex;
        t.start(switches);
        for (EmptyCable* c : cables)
            if (c) c->written.clear();
    }
    /// A simulated pager with its EEPROM in memory on port n instead of the empty cable.
    SimulatedPager& pagerOn(int n) {
        auto lines = std::make_unique<SimPortLines>(&t.clock, PagerFault::none, 0, "");
        SimulatedPager& pager = lines->pager();
        table.ports[static_cast<std::size_t>(n)].lines = std::move(lines);
        cables[static_cast<std::size_t>(n)] = nullptr;
        return pager;
    }
    std::uint8_t attr(Attr a) const { return t.app->screen.attr(a); }
    /// The inner text of System menu row 1 + n (the row of LPTn+1).
    std::string portRow(int n) const { return t.rowText(3 + n, 26, 32); }
};

struct MenuOnPorts : ::testing::Test, PortsApp {};

TEST_F(MenuOnPorts, SystemMenuShowsEachPortsAddressAndSetAndDimsAbsentPorts) {
    static const struct {
        const char* label;
        std::array<std::uint16_t, kPortCount> addresses;
        std::uint8_t portIndex;  // from the command line
        const char* rows[3];
        bool dimmed[3];
    } cases[] = {
        {"three ports, LPT1 in use",
         {0x0378, 0x0278, 0x03BC},
         0,
         {"Port = LPT1: [0378H] Set        ", "       LPT2: [0278H]            ",
          "       LPT3: [03BCH]            "},
         {false, false, false}},
        {"no LPT2, LPT3 in use",
         {0x0378, 0, 0x03BC},
         2,
         {"Port = LPT1: [0378H]            ", "       LPT2: [0000H]            ",
          "       LPT3: [03BCH] Set        "},
         {false, true, false}},
        {"/P2 without an LPT2 falls back to LPT1",
         {0x0378, 0, 0},
         1,
         {"Port = LPT1: [0378H] Set        ", "       LPT2: [0000H]            ",
          "       LPT3: [0000H]            "},
         {false, true, true}},
        {"upper-case digits, LPT2 in use",
         {0xABCD, 0x0ef0, 0},
         1,
         {"Port = LPT1: [ABCDH]            ", "       LPT2: [0EF0H] Set        ",
          "       LPT3: [0000H]            "},
         {false, false, true}},
        {"no port at all: LPT1 is never dimmed",
         {0, 0, 0},
         0,
         {"Port = LPT1: [0000H] Set        ", "       LPT2: [0000H]            ",
          "       LPT3: [0000H]            "},
         {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PortsApp m;
        m.start(c.addresses, c.portIndex);
        m.t.press(kKeyAltS);
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(m.portRow(n), c.rows[n]);
            // The bar on LPT1; "LPTn: [....H]" (columns 33..45) dimmed for an absent port.
            const std::uint8_t plain = n == 0 ? m.attr(kAttrMenuHighlight) : m.attr(kAttrMenuText);
            const std::uint8_t label = c.dimmed[n] ? m.attr(kAttrPortAbsent) : plain;
            EXPECT_EQ(m.t.rowAttrs(3 + n, 26, 32), repeat(plain, 7) + repeat(label, 13) + repeat(plain, 12));
        }
    }
}

TEST_F(MenuOnPorts, SystemBarNeverReachesLpt3DownwardsWithoutLpt2ButUpwardsItDoes) {
    start({0x0378, 0, 0x03BC});
    t.press(kKeyAltS);
    t.press(kKeyDown);
    EXPECT_EQ(t->menu.index, 0);
    EXPECT_EQ(t.rowAttrs(3, 26, 32), repeat(attr(kAttrMenuHighlight), 32));
    t.press(kKeyUp);
    EXPECT_EQ(t->menu.index, 2);
    EXPECT_EQ(t.rowAttrs(3, 26, 32), repeat(attr(kAttrMenuText), 32));
    EXPECT_EQ(t.rowAttrs(5, 26, 32), repeat(attr(kAttrMenuHighlight), 32));
    t.press(kKeyUp);  // over the absent LPT2
    EXPECT_EQ(t->menu.index, 0);
    // LPT2 kept its dimmed label while the bar passed.
    EXPECT_EQ(t.rowAttrs(4, 33, 13), repeat(attr(kAttrPortAbsent), 13));
}

TEST_F(MenuOnPorts, EnterChoosesThePortAndLeavesItAtRest) {
    start({0x0378, 0, 0x03BC});
    const TextScreen before = t->screen.text;
    t.press({kKeyAltS, kKeyUp, kKeyEnter});
    EXPECT_EQ(t->menu.open, kMenuNone);
    EXPECT_EQ(t->portIndex, 2);
    EXPECT_EQ(t->portBase, 0x03BC);
    EXPECT_EQ(cables[2]->written, std::vector<std::uint8_t>{0xFD});
    EXPECT_TRUE(cables[0]->written.empty());
    EXPECT_EQ(t->screen.text.bytes, before.bytes);
    EXPECT_EQ(t->focus.screenId, ScreenId::map1);
    // The menu shows the new port as the one in use.
    t.press(kKeyAltS);
    EXPECT_EQ(portRow(0), "Port = LPT1: [0378H]            ");
    EXPECT_EQ(portRow(2), "       LPT3: [03BCH] Set        ");
}

TEST_F(MenuOnPorts, ChoosingThePortInUseWritesTheRestLevelAgainAndChangesNothingElse) {
    start({0x0378, 0x0278, 0x03BC}, 1);
    const TextScreen before = t->screen.text;
    const CodeplugImage image = t->working;
    t.press({kKeyAltS, kKeyDown, kKeyEnter});
    EXPECT_EQ(t->portIndex, 1);
    EXPECT_EQ(t->portBase, 0x0278);
    EXPECT_EQ(cables[1]->written, std::vector<std::uint8_t>{0xFD});
    EXPECT_TRUE(cables[0]->written.empty() && cables[2]->written.empty());
    EXPECT_EQ(t->screen.text.bytes, before.bytes);
    EXPECT_EQ(t->working, image);
}

TEST_F(MenuOnPorts, ChoosingAnLpt1WithoutAddressLeavesTheLinkWithoutAPort) {
    start({0, 0x0278, 0}, 1);
    ASSERT_EQ(t->portIndex, 1);
    t.press({kKeyAltS, kKeyEnter});
    EXPECT_EQ(t->portIndex, 0);
    EXPECT_EQ(t->portBase, 0);
    EXPECT_TRUE(cables[1]->written.empty());
    EXPECT_EQ(t->menu.open, kMenuNone);
}

TEST_F(MenuOnPorts, ChosenPortIsTheOneTheNextReadUses) {
    start({0x0378, 0x0278, 0x03BC});
    SimulatedPager& pager = pagerOn(2);
    pager.eeprom = pagerImage();
    t.press({kKeyAltS, kKeyUp, kKeyEnter});
    readCommand(*t);
    EXPECT_EQ(pager.completedReads(), 1);
    EXPECT_EQ(t->working[kOffPowerOnText], 'Z');
}

TEST_F(MenuOnPorts, ReadCodeplugArchiveReadsThePagerAndClosesTheMenu) {
    start({0x0378, 0, 0});
    SimulatedPager& pager = pagerOn(0);
    pager.eeprom = pagerImage();
    const TextScreen before = t->screen.text;
    t.press({kKeyAltP, kKeyDown, kKeyEnter});
    EXPECT_EQ(pager.completedReads(), 1);
    EXPECT_EQ(t->working[kOffPowerOnText], 'Z');
    EXPECT_EQ(t.rowText(0, 3, 7), "0004242");  // the pager's Serial Number on the title line
    EXPECT_EQ(t->menu.open, kMenuNone);
    EXPECT_EQ(t->focus.screenId, ScreenId::map1);
    // Neither the menu nor the read box is left: Map1 shows no byte the read changed.
    EXPECT_EQ(cellsDiff(before, t->screen.text, kDesktopAndKeyBar), "");
}

TEST_F(MenuOnPorts, SaveCodeplugArchiveWritesThePagerAndClosesTheMenu) {
    start({0x0378, 0, 0});
    SimulatedPager& pager = pagerOn(0);
    pager.eeprom = pagerImage();
    t->working[kOffPowerOnText + 1] = 'Q';
    const TextScreen before = t->screen.text;
    const FieldHandler fieldHandler = t->focus.handler;
    t.press({kKeyAltP, kKeyEnter});
    EXPECT_EQ(pager.completedWrites(), 1);
    EXPECT_EQ(pager.eeprom[kOffPowerOnText + 1], 'Q');
    EXPECT_EQ(readSerialNumber(CodeplugImage{pager.eeprom}), 4242u);  // the pager keeps its own
    EXPECT_EQ(t->menu.open, kMenuNone);
    EXPECT_EQ(t->focus.screenId, ScreenId::map1);
    EXPECT_EQ(t->focus.handler, fieldHandler);
    EXPECT_EQ(cellsDiff(before, t->screen.text, kDesktopAndKeyBar), "");
}

TEST_F(MenuOnPorts, FailedSaveKeepsTheMenuOpenUnderTheFailureBoxAndCancelClosesBoth) {
    start({0x0378, 0, 0});
    const TextScreen before = t->screen.text;
    const FieldHandler fieldHandler = t->focus.handler;
    t.press(kKeyAltP);
    const std::string menuRows = t.rowText(2, 16, 37) + t.rowText(3, 16, 37) + t.rowText(10, 16, 37);
    t.press(kKeyEnter);
    // The failure box over the write box's place; the menu above it as it was.
    EXPECT_EQ(t.rowText(17, 18, 46), "Warning !! Transmission of EEPROM data failed.");
    EXPECT_EQ(t.rowText(2, 16, 37) + t.rowText(3, 16, 37) + t.rowText(10, 16, 37), menuRows);
    EXPECT_EQ(t->menu.open, kMenuProgram);
    EXPECT_EQ(t->focus.screenId, kNoScreen);
    EXPECT_EQ(t->focus.handler, &transferFailedHandler);
    // Only Cancel and Retry act on the failure box.
    const TextScreen failed = t->screen.text;
    t.press({kKeyEsc, kKeyEnter, kKeyDown, kKeyAltS, asciiKey('s')});
    EXPECT_EQ(t->screen.text.bytes, failed.bytes);
    EXPECT_EQ(t->menu.open, kMenuProgram);
    // Retry fails again on the empty cable; Cancel then closes the box and the menu.
    t.press(asciiKey('r'));
    EXPECT_EQ(t->focus.handler, &transferFailedHandler);
    t.press(asciiKey('C'));
    EXPECT_EQ(t->menu.open, kMenuNone);
    EXPECT_EQ(t->focus.screenId, ScreenId::map1);
    EXPECT_EQ(t->focus.handler, fieldHandler);
    // The screen as before the menu opened, apart from the status area.
    EXPECT_EQ(cellsDiff(before, t->screen.text, kDesktopAndKeyBar), "");
    EXPECT_EQ(cellsDiff(before, t->screen.text, {{0, 0}, 1, kScreenCols}), "");
    EXPECT_EQ(cellsDiff(before, t->screen.text, {{1, 0}, 1, 57}), "");
}

TEST_F(MenuOnPorts, SaveThatSucceedsOnRetryClosesTheMenu) {
    start({0x0378, 0, 0});
    const TextScreen before = t->screen.text;
    t.press({kKeyAltP, kKeyEnter});
    ASSERT_EQ(t->focus.handler, &transferFailedHandler);
    SimulatedPager& pager = pagerOn(0);  // the pager is put on the cable
    pager.eeprom = pagerImage();
    t.press(asciiKey('R'));
    EXPECT_EQ(pager.completedWrites(), 1);
    EXPECT_EQ(t->menu.open, kMenuNone);
    EXPECT_EQ(t->focus.screenId, ScreenId::map1);
    EXPECT_EQ(cellsDiff(before, t->screen.text, kDesktopAndKeyBar), "");
}

}  // namespace
