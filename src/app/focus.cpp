/*
 * Moves the keyboard focus between fields and screens and keeps the picture in step with it. The
 * functions here take the current screen, field and window origin from app.focus, so undoing the
 * old field's marks must happen before that state changes. The two move functions go through
 * changeFocus, which ends by installing the key handler and painting the highlight.
 */
#include "app/focus.h"

#include <cassert>

#include "app/screen_switch.h"
#include "screen/focus_tables.h"
#include "screen/help_panel.h"
#include "screen/screen_layout.h"

namespace {
void paintField(App& app, std::uint8_t attribute) {
    const auto table = focusTable(app.focus.screenId);
    assert(table.empty() || app.focus.field < table.size());
    // The navigation keeps the index in range; outside it there is no field to paint.
    if (app.focus.field >= table.size()) return;
    const FieldPlace& f = table[app.focus.field];
    // Table places are relative to the window corner: with the origin at row 5, column 3, a place
    // at row 2, column 4 starts at row 7, column 7.
    const Cell first = app.focus.origin + Cell{f.row, f.col};
    for (int i = 0; i < f.cells; ++i) app.screen.text.putAttr(first + Cell{0, i}, attribute);
}

std::optional<PopupKind> panelOfFocus(const App& app) {
    if (!isMapScreen(app.focus.screenId)) return std::nullopt;
    return helpPanelKind(app.focus.field);
}
}  // namespace

void showFocus(App& app) {
    paintField(app, app.screen.attr(kAttrFocus));
}

void clearFocus(App& app) {
    const Attr a = normalAttribute(app.focus.screenId, app.focus.field, readDisplayMode(app.working));
    paintField(app, app.screen.attr(a));
}

void showHelpPanel(App& app) {
    if (const auto kind = panelOfFocus(app))
        drawHelpPanel(app.screen, app.areas, *kind, readDisplayMode(app.working));
}

void hideHelpPanel(App& app) {
    if (const auto kind = panelOfFocus(app)) removeHelpPanel(app.screen, app.areas, *kind);
}

void changeFocus(App& app, ScreenId screen, std::uint8_t field, FocusChange how) {
    const bool newWindow = how == FocusChange::screen;
    const bool newPanel = how != FocusChange::withinRow;
    const ScreenLayout* target = screenLayout(screen);
    // Leaving before the first undo step keeps the present focus and its panel intact when the
    // target has no layout.
    if (newWindow && !target) return;
    assert(newWindow || screen == app.focus.screenId);
    if (newPanel) hideHelpPanel(app);
    if (!newWindow) clearFocus(app);
    app.focus.field = field;
    if (newWindow) {
        const ScreenId old = app.focus.screenId;
        app.focus.screenId = screen;
        app.focus.origin = target->corner;
        // After a menu the old screen is kNoScreen and this paints nothing; if old and new are
        // equal, the window is painted twice.
        paintScreen(app, old);
        paintScreen(app, screen);
    }
    if (newPanel) showHelpPanel(app);
    // The lookup reads both the screen and the field index, so both must already hold their new
    // values.
    selectFieldHandler(app);
    showFocus(app);
}

void moveFocusWithinRow(App& app, std::uint8_t field) {
    changeFocus(app, app.focus.screenId, field, FocusChange::withinRow);
}

void moveFocus(App& app, std::uint8_t field) {
    changeFocus(app, app.focus.screenId, field, FocusChange::field);
}
