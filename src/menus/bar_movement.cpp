#include "menus/bar_movement.h"

#include <span>

#include "app/menu_state.h"

namespace {
// Next item by current item; rows without an item are never the bar's, so their entries
// (kNo) are never read.
constexpr std::uint8_t kNo = 0xFF;
constexpr std::array<std::uint8_t, 6> kFileDown{4, kNo, kNo, kNo, 5, 0};
constexpr std::array<std::uint8_t, 6> kFileUp{5, kNo, kNo, kNo, 0, 4};
constexpr std::array<std::uint8_t, 14> kOptionsDown{1, 2, 6, kNo, kNo, kNo, 7, 8, 11, kNo, kNo, 12, 13, 0};
constexpr std::array<std::uint8_t, 14> kOptionsUp{13, 0, 1, kNo, kNo, kNo, 2, 6, 7, kNo, kNo, 8, 11, 12};
constexpr std::array<std::uint8_t, 2> kProgramDown{1, 0};
constexpr std::array<std::uint8_t, 2> kProgramUp{1, 0};

int follow(std::span<const std::uint8_t> table, int index) {
    if (index < 0 || index >= static_cast<int>(table.size()) || table[static_cast<std::size_t>(index)] == kNo)
        return index;
    return table[static_cast<std::size_t>(index)];
}

bool present(const PortAddresses& ports, int n) {
    return ports[static_cast<std::size_t>(n)] != 0;
}
}  // namespace

int barDown(int menu, int index, const PortAddresses& ports) {
    switch (menu) {
        case kMenuFile:
            return follow(kFileDown, index);
        case kMenuOptions:
            return follow(kOptionsDown, index);
        case kMenuProgram:
            return follow(kProgramDown, index);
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
            return follow(kFileUp, index);
        case kMenuOptions:
            return follow(kOptionsUp, index);
        case kMenuProgram:
            return follow(kProgramUp, index);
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
