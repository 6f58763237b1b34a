#include "forms/form_keys.h"

#include "shell/focus.h"
#include "shell/screen_switch.h"

void moveFocus(App& app, int field) {
    hideHelpPanel(app);
    clearFocus(app);
    app.focus.field = static_cast<std::uint8_t>(field);
    showHelpPanel(app);
    selectFieldHandler(app);
    showFocus(app);
}

void upDownNavigation(App& app, Key key, int count) {
    const int f = app.focus.field;
    if (scanOf(key) == kScanDown)
        moveFocus(app, (f + 1) % count);
    else if (scanOf(key) == kScanUp)
        moveFocus(app, (f + count - 1) % count);
    else
        passToGlobalKeys(app, key);
}

void passToGlobalKeys(App&, Key) {}
