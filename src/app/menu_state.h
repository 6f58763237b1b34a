#pragma once
// The pull-down menus' state in the App: which menu is open, its highlighted item and the
// screen it covers.

#include <cstdint>

#include "screen/screen_id.h"

/// The four pull-down menus, in their order along the menu bar.
enum MenuId : std::int8_t { kMenuNone = -1, kMenuFile = 0, kMenuOptions, kMenuProgram, kMenuSystem };

/// The open pull-down menu, its highlighted item and the screen it was opened over.
struct MenuState {
    std::int8_t open = kMenuNone;
    std::uint8_t index = 0;                   ///< the highlighted item; its bar stands on row 3 + index
    ScreenId savedScreenId = ScreenId::map1;  ///< when the menu opened (or the one Options chose)
};
