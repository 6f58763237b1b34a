/*
 * Shows a help panel over a map screen and takes it away again; all kinds share one save area, so
 * a panel must be removed, with the same kind, before another is drawn.
 */
#include "screen/help_panel.h"

#include <span>

namespace {
std::span<const std::uint8_t> panelText(PopupKind kind, int displayMode) {
    switch (kind) {
        case PopupKind::alertingTypeHelp:
            return kAlertingTypeHelpText.cells;
        case PopupKind::dataFeatureHelp:
            return kDataFeatureHelpText.cells;
        default:
            // Only this branch uses displayMode, which must be below kDisplayModeCount.
            return kMessageTypeHelpTexts[static_cast<std::size_t>(displayMode)].cells;
    }
}
}  // namespace

void drawHelpPanel(Screen& s, SaveAreas& areas, PopupKind kind, int displayMode) {
    const PopupGeometry& g = popupGeometry(kind);
    saveArea(s.text, areas.help, g.cover());
    drawPopup(s, kind, panelText(kind, displayMode));
}

void removeHelpPanel(Screen& s, SaveAreas& areas, PopupKind kind) {
    restoreArea(s.text, areas.help, popupGeometry(kind).cover());
}
