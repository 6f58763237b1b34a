#include "menus/bar_movement.h"

#include "app/menu_state.h"
#include "menus/menu_layout.h"

namespace {
// Next and previous item by current item, following the rows that hold items and wrapping
// round; an index that is no item stays where it is.
constexpr int kMaxRows = 14;
struct BarSteps {
    std::array<std::uint8_t, kMaxRows> down{}, up{};
};
constexpr BarSteps barSteps(int menu) {
    const int rows = menuRowCount(menu);
    BarSteps steps{};
    for (int i = 0; i < kMaxRows; ++i) {
        steps.down[static_cast<std::size_t>(i)] = steps.up[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(i);
        if (!isMenuItem(menu, i)) continue;
        int next = i, previous = i;
        do next = (next + 1) % rows;
        while (!isMenuItem(menu, next));
        do previous = (previous + rows - 1) % rows;
        while (!isMenuItem(menu, previous));
        steps.down[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(next);
        steps.up[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(previous);
    }
    return steps;
}
// The System menu's items are its ports, whose bar rules depend on the port table.
constexpr std::array<BarSteps, 3> kBarSteps{barSteps(kMenuFile), barSteps(kMenuOptions),
                                            barSteps(kMenuProgram)};
static_assert(menuRowCount(kMenuFile) <= kMaxRows && menuRowCount(kMenuOptions) <= kMaxRows &&
              menuRowCount(kMenuProgram) <= kMaxRows);

int follow(const std::array<std::uint8_t, kMaxRows>& table, int index) {
    return index < 0 || index >= kMaxRows ? index : table[static_cast<std::size_t>(index)];
}

bool present(const PortAddresses& ports, int n) {
    return ports[static_cast<std::size_t>(n)] != 0;
}
}  // namespace

int barDown(int menu, int index, const PortAddresses& ports) {
    switch (menu) {
        case kMenuFile:
        case kMenuOptions:
        case kMenuProgram:
            return follow(kBarSteps[static_cast<std::size_t>(menu)].down, index);
        case kMenuSystem: {
            // An absent port sends the bar back to LPT1, even when a later port is present.
            const int next = index + 1;
            return next > 2 || !present(ports, next) ? 0 : next;
        }
        default:
            return index;
    }
}

int barUp(int menu, int index, const PortAddresses& ports) {
    switch (menu) {
        case kMenuFile:
        case kMenuOptions:
        case kMenuProgram:
            return follow(kBarSteps[static_cast<std::size_t>(menu)].up, index);
        case kMenuSystem: {
            int i = index == 0 ? 3 : index;
            do --i;
            while (i != 0 && !present(ports, i));
            return i;
        }
        default:
            return index;
    }
}
