#include "app/screen_switch.h"

#include <cassert>

#include "app/focus.h"
#include "screen/screen_layout.h"

void paintScreen(App& app, ScreenId screen) {
    assert(app.routines);
    if (ScreenPainter paint = app.routines->painterOf(screen)) paint(app);
}

void selectFieldHandler(App& app) {
    assert(app.routines);
    HandlerLookup lookup = app.routines->handlersOf(app.focus.screenId);
    if (!lookup) return;
    if (FieldHandler h = lookup(app.focus.field)) app.focus.handler = h;
}

void switchScreen(App& app, ScreenId screen, std::uint8_t field) {
    const ScreenLayout* target = screenLayout(screen);
    if (!target) return;
    hideHelpPanel(app);
    app.focus.field = field;
    const ScreenId old = app.focus.screenId;
    app.focus.screenId = screen;
    app.focus.origin = target->corner;
    paintScreen(app, old);
    paintScreen(app, screen);
    showHelpPanel(app);
    selectFieldHandler(app);
    showFocus(app);
}

void repaintCurrentScreen(App& app) {
    paintScreen(app, app.focus.screenId);
    showHelpPanel(app);
    showFocus(app);
}

void passToGlobalKeys(App& app, Key key) {
    assert(app.routines);
    app.routines->globalKeys(app, key);
}
