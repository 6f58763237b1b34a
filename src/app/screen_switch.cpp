/*
 * Reaches painters, handler lookups and hot keys through app.routines, which must be set before
 * any of these calls except firstFieldOf.
 */
#include "app/screen_switch.h"

#include <cassert>

#include "app/focus.h"
#include "codeplug/display_mode.h"
#include "screen/screen_layout.h"

void paintScreen(App& app, ScreenId screen) {
    assert(app.routines);
    if (ScreenPainter paint = app.routines->painterOf(screen)) paint(app);
}

void selectFieldHandler(App& app) {
    assert(app.routines);
    HandlerLookup lookup = app.routines->handlersOf(app.focus.screenId);
    if (!lookup) return;
    // A null result leaves the previous handler installed.
    if (FieldHandler h = lookup(app.focus.field)) app.focus.handler = h;
}

std::uint8_t firstFieldOf(const App& app, ScreenId screen) {
    const ScreenLayout* s = screenLayout(screen);
    // The DisplayMode value serves directly as the field index, so the two orders must agree.
    return s && s->startsAtDisplayMode ? static_cast<std::uint8_t>(readDisplayMode(app.working)) : 0;
}

void switchScreen(App& app, ScreenId screen, std::uint8_t field) {
    changeFocus(app, screen, field, FocusChange::screen);
}

void repaintCurrentScreen(App& app) {
    paintScreen(app, app.focus.screenId);
    // The panel saves the cells it covers, so the window must be painted first.
    showHelpPanel(app);
    showFocus(app);
}

void passToGlobalKeys(App& app, Key key) {
    assert(app.routines);
    app.routines->globalKeys(app, key);
}
