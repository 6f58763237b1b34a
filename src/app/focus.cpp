#include "app/focus.h"

#include <cassert>

#include "app/screen_switch.h"

#include "screen/focus_tables.h"
#include "screen/help_panel.h"

namespace {
void paintField(App& app, std::uint8_t attribute) {
    const auto table = focusTable(app.focus.screenId);
    assert(table.empty() || app.focus.field < table.size());
    // The navigation keeps the index in range; outside it there is no field to paint.
    if (app.focus.field >= table.size()) return;
    const FieldPlace& f = table[app.focus.field];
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

void moveFocusWithinRow(App& app, std::uint8_t field) {
    clearFocus(app);
    app.focus.field = field;
    selectFieldHandler(app);
    showFocus(app);
}

void moveFocus(App& app, std::uint8_t field) {
    hideHelpPanel(app);
    clearFocus(app);
    app.focus.field = field;
    showHelpPanel(app);
    selectFieldHandler(app);
    showFocus(app);
}
