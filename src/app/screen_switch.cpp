#include "app/screen_switch.h"

#include <cassert>

#include "app/focus.h"
#include "screen/screen_layout.h"

void paintScreen(App& app, std::uint8_t screenId) {
    assert(app.routines);
    if (ScreenPainter paint = app.routines->painterOf(screenId)) paint(app);
}

void selectFieldHandler(App& app) {
    assert(app.routines);
    HandlerLookup lookup = app.routines->handlersOf(app.focus.screenId);
    if (!lookup) return;
    if (FieldHandler h = lookup(app.focus.field)) app.focus.handler = h;
}

void switchScreen(App& app, std::uint8_t screenId, std::uint8_t field) {
    const ScreenLayout* target = screenLayout(screenId);
    if (!target) return;
    hideHelpPanel(app);
    app.focus.field = field;
    const std::uint8_t old = app.focus.screenId;
    app.focus.screenId = screenId;
    app.focus.origin = target->corner;
    paintScreen(app, old);
    paintScreen(app, screenId);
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
