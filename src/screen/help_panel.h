#pragma once
// The help panels of the map screens' mode fields: which kind belongs to a field, their
// texts, and drawing and removing one over its saved cover.

#include <array>
#include <optional>

#include "codeplug/display_mode.h"
#include "screen/map_fields.h"
#include "screen/popup_windows.h"
#include "screen/text_block.h"

/// The panel kind of a map field, by the setting its row holds; none for the Main row.
constexpr std::optional<PopupKind> helpPanelKind(int field) {
    switch (mapField(field).kind) {
        case MapFieldKind::alertingType:
            return PopupKind::alertingTypeHelp;
        case MapFieldKind::dataFeature:
            return PopupKind::dataFeatureHelp;
        case MapFieldKind::messageType:
            return PopupKind::messageTypeHelp;
        default:
            return std::nullopt;
    }
}

inline constexpr auto kAlertingTypeHelpText = textBlock<52>(  //
    " Select one of the following alerting types for the ",   //
    " incoming messages at this addresss :",                  //
    "",                                                       //
    "   1. Personal . individual call",                       //
    "   2. Public ... group call",                            //
    "");

inline constexpr auto kDataFeatureHelpText = textBlock<51>(  //
    " Select one of the following data features for the ",   //
    " incoming messages at this address :",                  //
    "   1. User Set . User Set Alert mode",                  //
    "   2. Standard . Standard POCSAG Tone",                 //
    "   3. Beep ..... Short Beep",                           //
    "   4. Mute ..... Mute");

/// The message-type panel as it reads under display mode 0.
inline constexpr auto kMessageTypeHelpTemplate =
    textBlock<57>("   Messages type   Line-C No│  Messages type   Line-C No ",
                  "────────────────────────────┼────────────────────────────",
                  " 0.Numeric         15      2│8.Numeric         14      2 ",
                  " 1.Alphanumeric    15      2│9.Alphanumeric    14      2 ",
                  "────────────────────────────┼────────────────────────────",
                  " 4.Numeric (4-Line)         │C.Numeric         14      4 ",
                  " 5.Alphanumeric (4-Line)    │D.Alphanumeric    14      4 ",
                  " 6.Service command          │                            ");
using MessageTypeHelpText = std::remove_cvref_t<decltype(kMessageTypeHelpTemplate)>;

/// The three digit places of the message-type panel: the tag number lengths of the groups
/// 0..7 (x), 8..B (y) and C..F (z), each shown on two rows.
struct TagDigitPlace {
    int row, col;
    std::uint8_t TagLengths::*group;
};
inline constexpr std::array<TagDigitPlace, 6> kTagDigitPlaces{{
    {2, 27, &TagLengths::low},
    {3, 27, &TagLengths::low},
    {2, 55, &TagLengths::mid},
    {3, 55, &TagLengths::mid},
    {5, 55, &TagLengths::high},
    {6, 55, &TagLengths::high},
}};

/// The message-type panel of every display mode, its digits taken from the tag length table.
inline constexpr auto kMessageTypeHelpTexts = [] {
    std::array<MessageTypeHelpText, kDisplayModeCount> texts{};
    for (std::size_t m = 0; m < texts.size(); ++m) {
        texts[m] = kMessageTypeHelpTemplate;
        for (const TagDigitPlace& p : kTagDigitPlaces)
            texts[m].cell(p.row, p.col) = static_cast<std::uint8_t>('0' + kTagLengths[m].*p.group);
    }
    return texts;
}();
static_assert(kMessageTypeHelpTexts[0].cells == kMessageTypeHelpTemplate.cells,
              "the template is the panel of display mode 0");

static_assert(kAlertingTypeHelpText.rows == popupGeometry(PopupKind::alertingTypeHelp).rows &&
              kAlertingTypeHelpText.width == popupGeometry(PopupKind::alertingTypeHelp).cols);
static_assert(kDataFeatureHelpText.rows == popupGeometry(PopupKind::dataFeatureHelp).rows &&
              kDataFeatureHelpText.width == popupGeometry(PopupKind::dataFeatureHelp).cols);
static_assert(MessageTypeHelpText::rows == popupGeometry(PopupKind::messageTypeHelp).rows &&
              MessageTypeHelpText::width == popupGeometry(PopupKind::messageTypeHelp).cols);

/// Saves the cover of a panel kind into the help area and draws the panel; the message-type
/// panel shows the numbers of the display mode.
void drawHelpPanel(Screen& s, SaveAreas& areas, PopupKind kind, int displayMode);
/// Puts back the cover saved for the panel kind.
void removeHelpPanel(Screen& s, SaveAreas& areas, PopupKind kind);
