/*
 * Steps the focus through a form's fields with wrap-around: with count 2, Up from field 0 gives (0
 * + 1) % 2, field 1.
 */
#include "forms/form_keys.h"

#include "app/focus.h"
#include "app/screen_switch.h"

void upDownNavigation(App& app, Key key, int count) {
    const int f = app.focus.field;
    if (scanOf(key) == kScanDown)
        moveFocus(app, static_cast<std::uint8_t>((f + 1) % count));
    else if (scanOf(key) == kScanUp)
        moveFocus(app, static_cast<std::uint8_t>((f + count - 1) % count));
    else
        passToGlobalKeys(app, key);
}
