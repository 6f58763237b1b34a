#include "shell/global_keys.h"

#include <array>

#include "app/focus.h"
#include "app/screen_switch.h"
#include "codeplug/codeplug_image.h"
#include "link/read_protocol.h"
#include "link/write_protocol.h"
#include "menus/menu.h"
#include "screen/screen_layout.h"

namespace {

using HotKeyAction = void (*)(App&);

struct HotKey {
    Key key;
    HotKeyAction action;
};

template <int Menu>
void openMenuFromHotKey(App& app) {
    hideHelpPanel(app);
    openMenu(app, Menu);
}

// Resume points of the write command: what F2 and F3 still do once the write has ended,
// also after Cancel in its failure box.
void afterWrite(App& app) {
    repaintCurrentScreen(app);
}

void afterWriteStepField(App& app) {
    repaintCurrentScreen(app);
    app.focus.handler(app, kKeyIns);  // on a cap code: the next pager of a series
}

void writeFromHotKey(App& app) {
    hideHelpPanel(app);
    writeCommand(app, afterWrite);
}

void writeAndStepFromHotKey(App& app) {
    hideHelpPanel(app);
    writeCommand(app, afterWriteStepField);
}

void readFromHotKey(App& app) {
    hideHelpPanel(app);
    readCommand(app);
    repaintCurrentScreen(app);
}

// The screen hot keys are in the screen table; these are the others.
constexpr std::array kHotKeys{
    HotKey{kKeyAltF, openMenuFromHotKey<0>}, HotKey{kKeyAltO, openMenuFromHotKey<1>},
    HotKey{kKeyAltP, openMenuFromHotKey<2>}, HotKey{kKeyAltS, openMenuFromHotKey<3>},
    HotKey{kKeyF2, writeFromHotKey},         HotKey{kKeyF3, writeAndStepFromHotKey},
    HotKey{kKeyF4, readFromHotKey},
};

}  // namespace

void globalKeys(App& app, Key key) {
    if (charOf(key) != 0) return;
    for (const ScreenLayout& s : kScreenLayouts) {
        if (scanOf(s.hotKey) != scanOf(key)) continue;
        switchScreen(app, s.id, firstFieldOf(app, s.id));
        return;
    }
    for (const HotKey& h : kHotKeys) {
        if (scanOf(h.key) != scanOf(key)) continue;
        h.action(app);
        return;
    }
}
