#include "menus/menu.h"

#include "app/focus.h"
#include "app/screen_switch.h"
#include "menus/bar_movement.h"
#include "menus/menu_items.h"
#include "menus/menu_layout.h"
#include "screen/popup_windows.h"
#include "screen/save_areas.h"

namespace {
constexpr std::uint8_t kTitleHighlight = 0xF0;  // bright white background, foreground kept

void switchMenu(App& app, int to) {
    closeMenu(app);
    hideHelpPanel(app);  // closing showed it again
    openMenu(app, to);
}

// The menus that the scan codes of F, O, P and S open, with or without Alt or Ctrl.
int menuOfScan(std::uint8_t scan) {
    switch (scan) {
        case scanOf(kKeyAltF):
            return kMenuFile;
        case scanOf(kKeyAltO):
            return kMenuOptions;
        case scanOf(kKeyAltP):
            return kMenuProgram;
        case scanOf(kKeyAltS):
            return kMenuSystem;
        default:
            return kMenuNone;
    }
}

void menuKeys(App& app, int menu, Key key) {
    if (charOf(key) == charOf(kKeyEsc)) return closeMenu(app);
    if (charOf(key) == charOf(kKeyEnter)) return chooseMenuItem(app, menu);
    const std::uint8_t scan = scanOf(key);
    if (scan == kScanDown || scan == kScanUp) {
        drawBar(app.screen, menu, app.menu.index, false);
        const PortAddresses ports = portAddresses(app);
        app.menu.index = static_cast<std::uint8_t>(scan == kScanDown ? barDown(menu, app.menu.index, ports)
                                                                     : barUp(menu, app.menu.index, ports));
        drawBar(app.screen, menu, app.menu.index, true);
        return;
    }
    if (scan == kScanRight) return switchMenu(app, (menu + 1) % kMenuCount);
    if (scan == kScanLeft) return switchMenu(app, (menu + kMenuCount - 1) % kMenuCount);
    const int target = menuOfScan(scan);
    if (target != kMenuNone && target != menu) switchMenu(app, target);
}

template <int Menu>
void menuKeyHandler(App& app, Key key) {
    menuKeys(app, Menu, key);
}

constexpr std::array<FieldHandler, kMenuCount> kMenuKeyHandlers{
    menuKeyHandler<kMenuFile>, menuKeyHandler<kMenuOptions>, menuKeyHandler<kMenuProgram>,
    menuKeyHandler<kMenuSystem>};
}  // namespace

void openMenu(App& app, int menu) {
    const MenuGeometry& m = menuGeometry(menu);
    const PopupGeometry& box = menuBox(menu);
    app.menu.savedScreenId = app.focus.screenId;
    app.focus.screenId = kNoScreen;
    paintScreen(app, app.menu.savedScreenId);  // inactive frame, no focus
    saveArea(app.screen.text, app.areas.menu, box.cover());
    for (int c = m.titleFirstCol; c <= m.titleLastCol; ++c) {
        const Cell cell{kMenuTitleRow, c};
        app.screen.text.putAttr(cell, app.screen.text.attr(cell) | kTitleHighlight);
    }
    drawPopup(app.screen, m.box, kMenuTexts[static_cast<std::size_t>(menu)]);
    if (menu == kMenuSystem) showPortRows(app);
    app.menu.open = static_cast<std::int8_t>(menu);
    app.menu.index = 0;
    app.focus.handler = kMenuKeyHandlers[static_cast<std::size_t>(menu)];
    drawBar(app.screen, menu, 0, true);
}

void closeMenu(App& app) {
    if (app.menu.open == kMenuNone) return;
    const MenuGeometry& m = menuGeometry(app.menu.open);
    restoreArea(app.screen.text, app.areas.menu, menuBox(app.menu.open).cover());
    // Gives back the menu bar's background and keeps the foreground; a monochrome hot
    // letter, whose own attribute has bit 7 set, comes back as the plain menu-bar attribute.
    const std::uint8_t mask = app.screen.attr(kAttrMenuBar) | 0x0F;
    for (int c = m.titleFirstCol; c <= m.titleLastCol; ++c) {
        const Cell cell{kMenuTitleRow, c};
        app.screen.text.putAttr(cell, app.screen.text.attr(cell) & mask);
    }
    app.menu.open = kMenuNone;
    // From no screen: only the saved screen's window is painted.
    changeFocus(app, app.menu.savedScreenId, app.focus.field, FocusChange::screen);
}
