/*
 * Paints windows and moves the focus by looking each screen up in the screen table. A switch
 * changes nothing when the screen is unknown.
 */
#include "shell/screen_switch.h"

#include "shell/focus.h"
#include "shell/screen_table.h"

void paintScreen(App& app, std::uint8_t screenId) {
    const ScreenInfo* s = screenInfo(screenId);
    if (s && s->painter) s->painter(app);
}

void selectFieldHandler(App& app) {
    const ScreenInfo* s = screenInfo(app.focus.screenId);
    if (!s || !s->handlerFor) return;
    // A field without a handler leaves the previous one in force.
    if (FieldHandler h = s->handlerFor(app.focus.field)) app.focus.handler = h;
}

void switchScreen(App& app, std::uint8_t screenId, std::uint8_t field) {
    const ScreenInfo* target = screenInfo(screenId);
    if (!target) return;
    // The panel is hidden while the focus still names the old field.
    hideHelpPanel(app);
    app.focus.field = field;
    const std::uint8_t old = app.focus.screenId;
    app.focus.screenId = screenId;
    app.focus.origin = target->corner;
    // The old window is painted first, so the new one covers it where they overlap.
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
