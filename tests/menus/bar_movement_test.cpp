#include "menus/bar_movement.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/menu_state.h"

namespace {

// Pressing the same arrow again and again from item 0 visits these items in turn.
std::vector<int> walk(int menu, bool down, int steps, const PortAddresses& ports) {
    std::vector<int> seen;
    int i = 0;
    for (int k = 0; k < steps; ++k)
        seen.push_back(i = down ? barDown(menu, i, ports) : barUp(menu, i, ports));
    return seen;
}

constexpr PortAddresses kAllPorts{0x378, 0x278, 0x3BC};

TEST(BarMovement, WalksTheItemsOfEachMenuInBothDirections) {
    static const struct {
        const char* label;
        int menu;
        bool down;
        std::vector<int> visits;
    } cases[] = {
        {"File down", kMenuFile, true, {4, 5, 0, 4}},
        {"File up", kMenuFile, false, {5, 4, 0, 5}},
        {"Options down", kMenuOptions, true, {1, 2, 6, 7, 8, 11, 12, 13, 0, 1}},
        {"Options up", kMenuOptions, false, {13, 12, 11, 8, 7, 6, 2, 1, 0, 13}},
        {"Program down", kMenuProgram, true, {1, 0, 1}},
        {"Program up", kMenuProgram, false, {1, 0, 1}},
        {"System down", kMenuSystem, true, {1, 2, 0, 1}},
        {"System up", kMenuSystem, false, {2, 1, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(walk(c.menu, c.down, static_cast<int>(c.visits.size()), kAllPorts), c.visits);
    }
}

TEST(BarMovement, SystemMenuStepsOverAbsentPortsAsTheBarRulesSay) {
    static const struct {
        const char* label;
        PortAddresses ports;
        std::vector<int> down, up;
    } cases[] = {
        // Down goes back to LPT1 at the first absent port, even when LPT3 is present.
        {"no LPT2", {0x378, 0, 0x3BC}, {0, 0, 0}, {2, 0, 2}},
        {"no LPT3", {0x378, 0x278, 0}, {1, 0, 1}, {1, 0, 1}},
        {"LPT1 only", {0x378, 0, 0}, {0, 0}, {0, 0}},
        // LPT1 is the bar's home even when the table has no address for it.
        {"no port at all", {0, 0, 0}, {0, 0}, {0, 0}},
        {"LPT2 and LPT3 only", {0, 0x278, 0x3BC}, {1, 2, 0}, {2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(walk(kMenuSystem, true, static_cast<int>(c.down.size()), c.ports), c.down);
        EXPECT_EQ(walk(kMenuSystem, false, static_cast<int>(c.up.size()), c.ports), c.up);
    }
}

}  // namespace
