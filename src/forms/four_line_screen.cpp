#include "forms/four_line_screen.h"

#include <array>

#include "codeplug/codeplug_fields.h"
#include "forms/form_keys.h"
#include "forms/form_window.h"

namespace {

constexpr int kRows = 8, kWidth = 22;
constexpr auto kTemplate = textBlock<kWidth>(
    "4 line display message", "─────┬────────────────", " No. │                ", "─────┼────────────────",
    "<BEL>│                ", "<FF> │                ", "<CR> │                ", "<LF> │                ");

constexpr std::array kSpans{AttrSpan{3, 7, 16, kAttrValue}, AttrSpan{5, 7, 16, kAttrValue},
                            AttrSpan{6, 7, 16, kAttrValue}, AttrSpan{7, 7, 16, kAttrValue},
                            AttrSpan{8, 7, 16, kAttrValue}};
// The vertical line starts below the title row, so the top border keeps its plain line.
constexpr std::array kJoins{bottomJoin(kRows, 5), leftJoin(1), rightJoin(kWidth, 1), leftJoin(3),
                            rightJoin(kWidth, 3)};

constexpr FormWindow kWindow{.screen = ScreenId::fourLine,
                             .corner = kFourLineCorner,
                             .rows = kRows,
                             .width = kWidth,
                             .text = kTemplate.cells,
                             .spans = kSpans,
                             .joins = kJoins,
                             .tag = "[A-F3]"};

constexpr int kNumberLengthCount = 5;  // 2..5 digits, disabled

/// Fields 1..4: one bit each, with its text pair.
struct Option {
    BitField bit;
    const std::array<Text8, 2>* texts;
    int templateRow;
};
constexpr std::array kOptions{Option{kBelField, &kEnableTexts, 4}, Option{kFfField, &kEnableTexts, 5},
                              Option{kCrField, &kEnableTexts, 6}, Option{kLfField, &kLfTexts, 7}};

constexpr Cell valueCell(int templateRow) {
    return kFourLineCorner + Cell{templateRow + 1, 7};
}

void showNumberLength(App& app) {
    putChars(app.screen, valueCell(2),
             kNumberLengthTexts[static_cast<std::size_t>(readField(app.working, kNumberLengthField))]);
}

void showOption(App& app, std::size_t option) {
    const Option& o = kOptions[option];
    putChars(app.screen, valueCell(o.templateRow),
             (*o.texts)[static_cast<std::size_t>(readField(app.working, o.bit))]);
}

void numberLengthKeys(App& app, Key key) {
    int n = readField(app.working, kNumberLengthField);
    if (isStepForward(key)) {
        n = n + 1 >= kNumberLengthCount ? 0 : n + 1;
    } else if (isStepBack(key)) {
        n = (n + 7) & 7;
        if (n >= kNumberLengthCount) n = kNumberLengthCount - 1;
    } else {
        return upDownNavigation(app, key, kFourLineFields);
    }
    writeField(app.working, kNumberLengthField, n);
    showNumberLength(app);
}

template <std::size_t Option>
void optionKeys(App& app, Key key) {
    if (!isValueKey(key)) return upDownNavigation(app, key, kFourLineFields);
    stepField(app.working, kOptions[Option].bit, 1);
    showOption(app, Option);
}

constexpr std::array<FieldHandler, kFourLineFields> kHandlers{numberLengthKeys, optionKeys<0>, optionKeys<1>,
                                                              optionKeys<2>, optionKeys<3>};

}  // namespace

void paintFourLineSetup(App& app) {
    drawFormWindow(app.screen, kWindow, app.focus.screenId);
    showNumberLength(app);
    for (std::size_t o = 0; o < kOptions.size(); ++o) showOption(app, o);
}

FieldHandler fourLineHandler(int field) {
    return kHandlers[static_cast<std::size_t>(field)];
}
