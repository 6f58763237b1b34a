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
    ScreenInfo{.id = 0, .painter = [](App& a) { paintMapScreen(a, 0); }, .handlerFor = mapFieldHandler},
    ScreenInfo{.id = 1, .painter = [](App& a) { paintMapScreen(a, 1); }, .handlerFor = mapFieldHandler},
    ScreenInfo{.id = 2, .painter = [](App& a) { paintMapScreen(a, 2); }, .handlerFor = mapFieldHandler},
    ScreenInfo{.id = 3, .painter = paintDisplayMode, .handlerFor = displayModeHandler},
    ScreenInfo{.id = 4, .painter = paintDealerSerial, .handlerFor = dealerSerialHandler},
    ScreenInfo{.id = 5, .painter = paintIconSetup, .handlerFor = iconSetupHandler},
    ScreenInfo{.id = 6, .painter = paintOperationSetup, .handlerFor = operationSetupHandler},
    ScreenInfo{.id = 7, .painter = paintPowerOnTitle, .handlerFor = powerOnTitleHandler},
    ScreenInfo{.id = 8, .painter = paintRfReceiver, .handlerFor = rfReceiverHandler},
    ScreenInfo{.id = 9, .painter = paintFourLineSetup, .handlerFor = fourLineHandler},
};
static_assert(kScreens.size() == kScreenCount);

constexpr bool screensInIdOrder() {
    for (std::size_t i = 0; i < kScreens.size(); ++i)
        if (kScreens[i].id != i) return false;
    return true;
}
static_assert(screensInIdOrder());

}  // namespace

const ScreenInfo* screenInfo(std::uint8_t screenId) {
    return screenId < kScreens.size() ? &kScreens[screenId] : nullptr;
}

std::span<const ScreenInfo> screenTable() {
    return kScreens;
}

namespace {
ScreenPainter painterOf(std::uint8_t screenId) {
    const ScreenInfo* s = screenInfo(screenId);
    return s ? s->painter : nullptr;
}
HandlerLookup handlersOf(std::uint8_t screenId) {
    const ScreenInfo* s = screenInfo(screenId);
    return s ? s->handlerFor : nullptr;
}
constexpr ScreenRoutines kShellRoutines{
    .painterOf = painterOf, .handlersOf = handlersOf, .globalKeys = globalKeys};
}  // namespace

const ScreenRoutines* shellRoutines() {
    return &kShellRoutines;
}
