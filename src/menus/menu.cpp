#include "menus/menu.h"

#include "menus/bar_movement.h"
#include "menus/menu_items.h"
#include "menus/menu_layout.h"
#include "screen/boxes.h"
#include "shell/focus.h"
#include "shell/screen_switch.h"

namespace {
constexpr int kMenuTitleRow = 1;
constexpr std::uint8_t kTitleHighlight = 0xF0;  // bright white background, foreground kept

// Placeholders for the save areas and the bar of the pop-up windows, until they land.
void saveMenuCover(App& app, Rect r) {
    int at = 0;
    for (int row = 0; row < r.rows; ++row)
        for (int col = 0; col < r.cols; ++col) {
            const Cell c = r.corner + Cell{row, col};
            app.areas.menu.bytes[static_cast<std::size_t>(at++)] = app.screen.text.ch(c);
            app.areas.menu.bytes[static_cast<std::size_t>(at++)] = app.screen.text.attr(c);
        }
}
void restoreMenuCover(App& app, Rect r) {
    int at = 0;
    for (int row = 0; row < r.rows; ++row)
        for (int col = 0; col < r.cols; ++col) {
            const auto ch = app.areas.menu.bytes[static_cast<std::size_t>(at++)];
            app.screen.text.put(r.corner + Cell{row, col}, ch,
                                app.areas.menu.bytes[static_cast<std::size_t>(at++)]);
        }
}
void drawBar(Screen& s, int menu, int item, bool on) {
    const MenuLayout& m = kMenuLayouts[static_cast<std::size_t>(menu)];
    const std::uint8_t a = s.attr(on ? kAttrMenuHighlight : kAttrMenuText);
    for (int i = 0; i < m.barCells(); ++i) s.text.putAttr(m.barCell(item) + Cell{0, i}, a);
}

const MenuLayout& layout(int menu) {
    return kMenuLayouts[static_cast<std::size_t>(menu)];
}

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
    const MenuLayout& m = layout(menu);
    app.menu.savedScreenId = app.focus.screenId;
    app.focus.screenId = kNoScreen;
    paintScreen(app, app.menu.savedScreenId);  // inactive frame, no focus
    saveMenuCover(app, m.cover());
    for (int c = m.titleFirstCol; c <= m.titleLastCol; ++c) {
        const Cell cell{kMenuTitleRow, c};
        app.screen.text.putAttr(cell, app.screen.text.attr(cell) | kTitleHighlight);
    }
    app.screen.box.text = app.screen.attr(kAttrMenuText);
    app.screen.box.shadow = app.screen.attr(kAttrMenuShadow);
    drawPlainBox(app.screen, m.corner, m.rows, m.cols, m.text);
    if (menu == kMenuSystem) showPortRows(app);
    app.menu.open = static_cast<std::int8_t>(menu);
    app.menu.index = 0;
    app.focus.handler = kMenuKeyHandlers[static_cast<std::size_t>(menu)];
    drawBar(app.screen, menu, 0, true);
}

void closeMenu(App& app) {
    if (app.menu.open == kMenuNone) return;
    const MenuLayout& m = layout(app.menu.open);
    restoreMenuCover(app, m.cover());
    // Gives back the menu bar's background and keeps the foreground; a monochrome hot
    // letter, whose own attribute has bit 7 set, comes back as the plain menu-bar attribute.
    const std::uint8_t mask = app.screen.attr(kAttrMenuBar) | 0x0F;
    for (int c = m.titleFirstCol; c <= m.titleLastCol; ++c) {
        const Cell cell{kMenuTitleRow, c};
        app.screen.text.putAttr(cell, app.screen.text.attr(cell) & mask);
    }
    app.menu.open = kMenuNone;
    app.focus.screenId = app.menu.savedScreenId;
    paintScreen(app, app.focus.screenId);
    showHelpPanel(app);
    selectFieldHandler(app);
    showFocus(app);
}
