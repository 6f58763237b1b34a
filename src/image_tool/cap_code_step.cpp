#include "image_tool/cap_code_step.h"

#include "forms/map_screen.h"
#include "keys/key_codes.h"
#include "screen/screen_layout.h"

std::uint32_t stepCapCode(App& app, int map, int slot) {
    const ScreenId id = mapScreen(map);
    app.focus.screenId = id;
    app.focus.origin = screenLayout(id)->corner;
    app.focus.field = static_cast<std::uint8_t>(2 * slot + 1);  // the address beside the slot's flag
    paintMapScreen(app, map);                                   // the digit cells the handler steps
    mapAddressField(app, kKeyIns);
    return readCapCode(app.working, map, slot).address;
}
