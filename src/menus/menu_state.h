#pragma once

#include <cstdint>

/// The open pull-down menu, its highlighted item and the screen it was opened over.
struct MenuState {
    std::int8_t open = -1;  ///< 0 File, 1 Options, 2 Program, 3 System; -1 none
    std::uint8_t index = 0;
    std::uint8_t savedScreenId = 0;
};
