#include "forms/power_on_title_screen.h"

#include <array>

#include "app/focus.h"
#include "app/screen_switch.h"
#include "codeplug/codeplug_fields.h"
#include "forms/form_keys.h"
#include "forms/form_window.h"
#include "screen/value_texts.h"

namespace {

constexpr ScreenId kScreen = ScreenId::powerOnTitle;
constexpr int kRows = screenLayout(kScreen)->rows, kWidth = screenLayout(kScreen)->cols;
constexpr int kFields = fieldCount(kScreen);
constexpr auto kTemplate =
    textBlock<kWidth>("Power ON display type  │User set        ", "───────────────────────┼────────────────",
                      "\"User set\"display Title│ 12345678901234 ");
static_assert(kTemplate.rows == kRows);

constexpr std::array kSpans{AttrSpan{1, 25, 16, kAttrValue}, AttrSpan{3, 25, 16, kAttrValue}};
constexpr std::array kJoins{topJoin(23), bottomJoin(kRows, 23), leftJoin(1), rightJoin(kWidth, 1)};

constexpr FormWindow kWindow{.screen = kScreen, .text = kTemplate.cells, .spans = kSpans, .joins = kJoins};

constexpr int kTypeCount = 5;  // 0 user set, 1..4 the fixed titles
// Codes 5..7 are not valid; the image keeps them until the type is stepped.

// Field 0 is the type; fields 1..14 are the title's characters in turn.
constexpr Cell kTypeCell = fieldCell(kScreen, 0);
constexpr Cell kTextCell = fieldCell(kScreen, 1);
// Ties the layout to the text: one field for the type and one per character.
static_assert(kFields == 1 + kPowerOnTextLength);

void showType(App& app) {
    putChars(app.screen, kTypeCell, textOf(kPowerOnTypeTexts, app.working, kPowerOnTypeField));
}

// Writes the whole text from the cell of field 1, so the character fields must lie side by side in
// one row.
void showTitleText(App& app) {
    putChars(app.screen, kTextCell,
             std::span<const std::uint8_t>(app.working.bytes).subspan(kOffPowerOnText, kPowerOnTextLength));
}

/// The codes the title may hold: printable ASCII and the upper half without 0xA0 and 0xFF.
constexpr bool isTitleCharacter(std::uint8_t c) {
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE);
}

void titleNavigation(App& app, Key key) {
    const std::uint8_t f = app.focus.field;
    switch (scanOf(key)) {
        case kScanDown:
        case kScanUp:
            // Up and Down both switch between the two rows. From any character they lead to the
            // type, and from the type to the first character, not to the one left before.
            return moveFocus(app, f == 0 ? 1 : 0);
        case kScanRight:
            return moveFocus(app, static_cast<std::uint8_t>((f + 1) % kFields));
        case kScanLeft:
            // Adding kFields first keeps the value from going negative: from field 0, (0 + 14) %
            // 15 selects the last character.
            return moveFocus(app, static_cast<std::uint8_t>((f + kFields - 1) % kFields));
        default:
            return passToGlobalKeys(app, key);
    }
}

void typeKeys(App& app, Key key) {
    int code = readField(app.working, kPowerOnTypeField);
    if (isStepForward(key)) {
        code = code + 1 >= kTypeCount ? 0 : code + 1;
    } else if (isStepBack(key)) {
        // Back from 0 gives 7, which is cut to 4, the last fixed title. The invalid codes 5..7
        // also go to 4 this way, and to 0 on a step forward.
        code = (code + 7) & 7;
        if (code >= kTypeCount) code = kTypeCount - 1;
    } else {
        return titleNavigation(app, key);
    }
    writeField(app.working, kPowerOnTypeField, code);
    showType(app);
}

void textKeys(App& app, Key key) {
    const std::uint8_t ch = charOf(key);
    // Space, plus and minus are printable, so here they are stored as text.
    if (!isTitleCharacter(ch)) return titleNavigation(app, key);
    const int k = app.focus.field;
    // Field numbers of the characters start at 1 and byte offsets at 0, hence the - 1.
    app.working[kOffPowerOnText + k - 1] = ch;
    showTitleText(app);
    // On the last character the focus stays, so further typing replaces that character.
    if (k < kPowerOnTextLength) moveFocus(app, static_cast<std::uint8_t>(k + 1));
}

}  // namespace

void paintPowerOnTitle(App& app) {
    drawFormWindow(app.screen, kWindow, app.focus.screenId);
    showType(app);
    showTitleText(app);
}

FieldHandler powerOnTitleHandler(int field) {
    return field == 0 ? typeKeys : textKeys;
}
