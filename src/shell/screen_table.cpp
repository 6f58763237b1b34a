#include "shell/screen_table.h"

#include <array>

#include "forms/dealer_serial_screen.h"
#include "forms/display_mode_screen.h"
#include "forms/four_line_screen.h"
#include "forms/icon_setup_screen.h"
#include "forms/map_screen.h"
#include "forms/operation_setup_screen.h"
#include "forms/power_on_title_screen.h"
#include "forms/rf_receiver_screen.h"
#include "screen/focus_tables.h"
#include "shell/global_keys.h"

namespace {

constexpr std::array kScreens{
    ScreenInfo{.id = 0,
               .painter = [](App& a) { paintMapScreen(a, 0); },
               .handlerFor = mapFieldHandler,
               .corner = {5, 3},
               .rows = 16,
               .cols = 73,
               .tag = "[C-F1]",
               .hotKey = kKeyCtrlF1},
    ScreenInfo{.id = 1,
               .painter = [](App& a) { paintMapScreen(a, 1); },
               .handlerFor = mapFieldHandler,
               .corner = {5, 2},
               .rows = 16,
               .cols = 73,
               .tag = "[C-F2]",
               .hotKey = kKeyCtrlF2},
    ScreenInfo{.id = 2,
               .painter = [](App& a) { paintMapScreen(a, 2); },
               .handlerFor = mapFieldHandler,
               .corner = {5, 1},
               .rows = 16,
               .cols = 73,
               .tag = "[C-F3]",
               .hotKey = kKeyCtrlF3},
    ScreenInfo{.id = 3,
               .painter = paintDisplayMode,
               .handlerFor = displayModeHandler,
               .corner = {3, 1},
               .rows = 9,
               .cols = 74,
               .tag = "[C-F6]",
               .hotKey = kKeyCtrlF6,
               .startsAtDisplayMode = true},
    ScreenInfo{.id = 4,
               .painter = paintDealerSerial,
               .handlerFor = dealerSerialHandler,
               .corner = {12, 12},
               .rows = 3,
               .cols = 24,
               .tag = "[DS]",
               .hotKey = kKeyAltZ},
    ScreenInfo{.id = 5,
               .painter = paintIconSetup,
               .handlerFor = iconSetupHandler,
               .corner = {3, 11},
               .rows = 9,
               .cols = 54,
               .tag = "[C-F7]",
               .hotKey = kKeyCtrlF7},
    ScreenInfo{.id = 6,
               .painter = paintOperationSetup,
               .handlerFor = operationSetupHandler,
               .corner = {4, 6},
               .rows = 16,
               .cols = 61,
               .tag = "[A-F1]",
               .hotKey = kKeyAltF1},
    ScreenInfo{.id = 7,
               .painter = paintPowerOnTitle,
               .handlerFor = powerOnTitleHandler,
               .corner = {3, 21},
               .rows = 3,
               .cols = 40,
               .tag = "[C-F8]",
               .hotKey = kKeyCtrlF8},
    ScreenInfo{.id = 8,
               .painter = paintRfReceiver,
               .handlerFor = rfReceiverHandler,
               .corner = {4, 16},
               .rows = 13,
               .cols = 27,
               .tag = "[A-F2]",
               .hotKey = kKeyAltF2},
    ScreenInfo{.id = 9,
               .painter = paintFourLineSetup,
               .handlerFor = fourLineHandler,
               .corner = {4, 26},
               .rows = 8,
               .cols = 22,
               .tag = "[A-F3]",
               .hotKey = kKeyAltF3},
};
static_assert(kScreens.size() == kScreenCount);

constexpr bool screenTableIsSound() {
    for (std::size_t i = 0; i < kScreens.size(); ++i) {
        const ScreenInfo& s = kScreens[i];
        if (s.id != i) return false;
        // Window, frame and shadow stay on the desktop (rows 2..23).
        if (s.corner.row < 2 || s.corner.row + s.rows + 2 > 23 || s.corner.col + s.cols + 2 > 79)
            return false;
        // Every field lies on a template row, inside the frame.
        for (const FieldPlace& f : focusTable(s.id))
            if (f.row < 1 || f.row > s.rows || f.col < 1 || f.col + f.cells > s.cols + 1) return false;
        if (s.tag.size() + 2 > static_cast<std::size_t>(s.cols)) return false;
    }
    return true;
}
static_assert(screenTableIsSound(), "screens in id order, inside the desktop, fields inside their windows");

}  // namespace

const ScreenInfo* screenInfo(std::uint8_t screenId) {
    return screenId < kScreens.size() ? &kScreens[screenId] : nullptr;
}

std::span<const ScreenInfo> screenTable() {
    return kScreens;
}

FieldHandler mapFieldHandler(int field) {
    if (field < 12) return field % 2 == 0 ? mapEnableFlagField : mapAddressField;
    switch ((field - 12) / 6 % 3) {
        case 0:
            return mapAlertingTypeField;
        case 1:
            return mapDataFeatureField;
        default:
            return mapMessageTypeField;
    }
}
