#include "shell/global_keys.h"

#include <array>

#include "codeplug/codeplug_image.h"
#include "menus/menu.h"
#include "shell/focus.h"
#include "shell/screen_switch.h"
#include "shell/screen_table.h"

namespace {

using HotKeyAction = void (*)(App&);

struct HotKey {
    Key key;
    HotKeyAction action;  ///< nullptr: the key does nothing yet
};

template <int Menu>
void openMenuFromHotKey(App& app) {
    hideHelpPanel(app);
    openMenu(app, Menu);
}

// The screen hot keys are in the screen table; these are the others.
constexpr std::array kHotKeys{
    HotKey{kKeyAltF, openMenuFromHotKey<0>},
    HotKey{kKeyAltO, openMenuFromHotKey<1>},
    HotKey{kKeyAltP, openMenuFromHotKey<2>},
    HotKey{kKeyAltS, openMenuFromHotKey<3>},
    HotKey{kKeyF2, nullptr},  // write the pager: comes with the pager link
    HotKey{kKeyF3, nullptr},  // write the pager, then Insert to the field: comes with the pager link
    HotKey{kKeyF4, nullptr},  // read the pager: comes with the pager link
};

}  // namespace

void globalKeys(App& app, Key key) {
    if (charOf(key) != 0) return;
    for (const ScreenInfo& s : screenTable()) {
        if (scanOf(s.hotKey) != scanOf(key)) continue;
        const int field = s.startsAtDisplayMode ? readDisplayMode(app.working) : 0;
        switchScreen(app, s.id, static_cast<std::uint8_t>(field));
        return;
    }
    for (const HotKey& h : kHotKeys) {
        if (scanOf(h.key) != scanOf(key)) continue;
        if (h.action) h.action(app);
        return;
    }
}
