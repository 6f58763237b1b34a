#include "menus/menu_items.h"

#include <array>

#include "app/menu_state.h"
#include "app/screen_switch.h"
#include "codeplug/codeplug_image.h"
#include "files/file_browser.h"
#include "link/port_choice.h"
#include "link/read_protocol.h"
#include "link/write_protocol.h"
#include "menus/menu.h"
#include "menus/menu_layout.h"
#include "screen/number_writers.h"
#include "screen/text_block.h"

namespace {
// The screen of each Options item, by menu index (rows 4..6 and 10..11 hold no item).
struct OptionsItem {
    std::uint8_t index;
    ScreenId screen;
};
constexpr std::array<OptionsItem, 9> kOptionsItems{{
    {0, ScreenId::map1},             // Map1 Cap Code Parameter setup
    {1, ScreenId::map2},             // Map2
    {2, ScreenId::map3},             // Map3
    {6, ScreenId::displayMode},      // Read message display mode
    {7, ScreenId::iconSetup},        // Icon display setup parameter
    {8, ScreenId::powerOnTitle},     // Power ON display Title
    {11, ScreenId::operationSetup},  // Operation Setup
    {12, ScreenId::rfReceiver},      // RF Receiver setup
    {13, ScreenId::fourLine},        // 4-Line display setup
}};

constexpr int kFileNewCodePlug = 0;
constexpr int kFileLoadTitle = static_cast<int>(TitleFileAction::load);
constexpr int kFileSaveTitle = static_cast<int>(TitleFileAction::save);
constexpr int kProgramSave = 0;
constexpr int kProgramRead = 1;

// Every action stands on a row that holds an item, and every Options item has its screen.
static_assert([] {
    int optionsItems = 0;
    for (int i = 0; i < menuRowCount(kMenuOptions); ++i) optionsItems += isMenuItem(kMenuOptions, i) ? 1 : 0;
    for (const OptionsItem& i : kOptionsItems)
        if (!isMenuItem(kMenuOptions, i.index)) return false;
    return optionsItems == static_cast<int>(kOptionsItems.size()) &&
           isMenuItem(kMenuFile, kFileNewCodePlug) && isMenuItem(kMenuFile, kFileLoadTitle) &&
           isMenuItem(kMenuFile, kFileSaveTitle) && isMenuItem(kMenuProgram, kProgramSave) &&
           isMenuItem(kMenuProgram, kProgramRead);
}());

// System menu rows: row 3 + port; the address digits, "Set" and the dimmed "LPTn: [....H]".
constexpr int kPortFirstRow = 3;
constexpr int kPortDigitsCol = 40;
constexpr int kPortSetCol = 47;
constexpr int kPortDimFirstCol = 33, kPortDimLastCol = 45;
constexpr auto kSetText = cp437Row<3>("Set");

void newCodePlug(App& app) {
    copyDefaultImage(app.working, *app.defaults);
    // The title line shows the image too, so its SN and Dealer fields follow the new one.
    showSerialNumber(app.screen, app.working, {0, 3}, app.screen.attr(kAttrTitle));
    showDealerNumberInTitle(app.screen, app.working);
    closeMenu(app);
}

// As the screen's hot key does; closing the menu makes the screen current, and the old
// window was already painted inactive on opening.
void chooseScreen(App& app, int index) {
    const OptionsItem* item = nullptr;
    for (const OptionsItem& i : kOptionsItems)
        if (i.index == index) item = &i;
    if (!item) return;
    app.menu.savedScreenId = item->screen;
    app.focus.field = firstFieldOf(app, item->screen);
    closeMenu(app);
}

// The new port's rest level is written at once; the next link run uses the port. An
// LPT1 without an address leaves the link without a port, and nothing is written.
void choosePort(App& app, int port) {
    useLinkPort(app, static_cast<std::uint8_t>(port));
    closeMenu(app);
}

void readCodeplugArchive(App& app) {
    readCommand(app);
    closeMenu(app);
}
}  // namespace

PortAddresses portAddresses(const App& app) {
    return {portAddress(app, 0), portAddress(app, 1), portAddress(app, 2)};
}

void showPortRows(App& app) {
    const PortAddresses ports = portAddresses(app);
    for (int n = 0; n < 3; ++n)
        putHex4(app.screen, {kPortFirstRow + n, kPortDigitsCol}, ports[static_cast<std::size_t>(n)]);
    for (int i = 0; i < 3; ++i)
        app.screen.text.putChar({kPortFirstRow + app.portIndex, kPortSetCol + i},
                                kSetText[static_cast<std::size_t>(i)]);
    for (int n = 1; n < 3; ++n) {
        if (ports[static_cast<std::size_t>(n)] != 0) continue;
        for (int c = kPortDimFirstCol; c <= kPortDimLastCol; ++c)
            app.screen.text.putAttr({kPortFirstRow + n, c}, app.screen.attr(kAttrPortAbsent));
    }
}

void chooseMenuItem(App& app, int menu) {
    const int index = app.menu.index;
    switch (menu) {
        case kMenuFile:
            if (index == kFileNewCodePlug) newCodePlug(app);
            // The browser opens over the menu and gives the keyboard back to it on closing.
            if (index == kFileLoadTitle || index == kFileSaveTitle)
                openFileBrowser(app, static_cast<TitleFileAction>(index));
            return;
        case kMenuOptions:
            chooseScreen(app, index);
            return;
        case kMenuProgram:
            // The menu stays open under the write's failure box until Cancel or a success.
            if (index == kProgramSave) writeCommand(app, closeMenu);
            if (index == kProgramRead) readCodeplugArchive(app);
            return;
        case kMenuSystem:
            return choosePort(app, index);
        default:
            return;
    }
}
