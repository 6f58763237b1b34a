/*
 * Binds each screen id to its window painter and field handler lookup, and hands these out with
 * the global key handler as one set of function pointers. The table is indexed directly by id, so
 * compile-time checks hold its size and order to the enumeration.
 */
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

// Fixing the map number at compile time gives each map its own function of the plain painter type:
// paintMap<2> calls paintMapScreen with 2.
template <int Map>
void paintMap(App& app) {
    paintMapScreen(app, Map);
}

// Rows must follow the order of ScreenId. The three map screens differ in their painter but share
// one handler lookup.
constexpr std::array kScreens{
    ScreenInfo{.id = ScreenId::map1, .painter = paintMap<0>, .handlerFor = mapFieldHandler},
    ScreenInfo{.id = ScreenId::map2, .painter = paintMap<1>, .handlerFor = mapFieldHandler},
    ScreenInfo{.id = ScreenId::map3, .painter = paintMap<2>, .handlerFor = mapFieldHandler},
    ScreenInfo{.id = ScreenId::displayMode, .painter = paintDisplayMode, .handlerFor = displayModeHandler},
    ScreenInfo{.id = ScreenId::dealerSerial, .painter = paintDealerSerial, .handlerFor = dealerSerialHandler},
    ScreenInfo{.id = ScreenId::iconSetup, .painter = paintIconSetup, .handlerFor = iconSetupHandler},
    ScreenInfo{
        .id = ScreenId::operationSetup, .painter = paintOperationSetup, .handlerFor = operationSetupHandler},
    ScreenInfo{.id = ScreenId::powerOnTitle, .painter = paintPowerOnTitle, .handlerFor = powerOnTitleHandler},
    ScreenInfo{.id = ScreenId::rfReceiver, .painter = paintRfReceiver, .handlerFor = rfReceiverHandler},
    ScreenInfo{.id = ScreenId::fourLine, .painter = paintFourLineSetup, .handlerFor = fourLineHandler},
};
static_assert(kScreens.size() == kScreenCount);

// The size check alone would miss two swapped rows; here row i must carry id i, or the build
// fails.
constexpr bool screensInIdOrder() {
    for (std::size_t i = 0; i < kScreens.size(); ++i)
        if (screenIndex(kScreens[i].id) != i) return false;
    return true;
}
static_assert(screensInIdOrder());

}  // namespace

// kNoScreen is 255, which is not below 10, so it yields nullptr and callers must test the result.
const ScreenInfo* screenInfo(ScreenId screen) {
    return isScreen(screen) ? &kScreens[screenIndex(screen)] : nullptr;
}

namespace {
// An id outside the table gives a null painter here instead of a null dereference.
ScreenPainter painterOf(ScreenId screen) {
    const ScreenInfo* s = screenInfo(screen);
    return s ? s->painter : nullptr;
}
HandlerLookup handlersOf(ScreenId screen) {
    const ScreenInfo* s = screenInfo(screen);
    return s ? s->handlerFor : nullptr;
}
constexpr ScreenRoutines kShellRoutines{
    .painterOf = painterOf, .handlersOf = handlersOf, .globalKeys = globalKeys};
}  // namespace

// The set has static storage, so the pointer stays valid for the whole run and the caller must not
// free it.
const ScreenRoutines* shellRoutines() {
    return &kShellRoutines;
}
