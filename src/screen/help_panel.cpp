#include "screen/help_panel.h"

#include <span>

#include "screen/boxes.h"

namespace {
std::span<const std::uint8_t> panelText(PopupKind kind, int displayMode) {
    switch (kind) {
        case PopupKind::alertingTypeHelp:
            return kAlertingTypeHelpText.cells;
        case PopupKind::dataFeatureHelp:
            return kDataFeatureHelpText.cells;
        default:
            return kMessageTypeHelpTexts[static_cast<std::size_t>(displayMode)].cells;
    }
}
}  // namespace

void drawHelpPanel(Screen& s, SaveAreas& areas, PopupKind kind, int displayMode) {
    const PopupGeometry& g = popupGeometry(kind);
    saveArea(s.text, areas.help, g.cover());
    s.box.text = s.attr(g.text);
    s.box.shadow = s.attr(g.shadow);
    drawPlainBox(s, g.corner, g.rows, g.cols, panelText(kind, displayMode));
}

void removeHelpPanel(Screen& s, SaveAreas& areas, PopupKind kind) {
    restoreArea(s.text, areas.help, popupGeometry(kind).cover());
}
