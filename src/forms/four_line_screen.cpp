#include "forms/four_line_screen.h"

#include <array>

#include "codeplug/codeplug_fields.h"
#include "forms/form_keys.h"
#include "forms/form_window.h"
#include "screen/value_texts.h"

namespace {

constexpr ScreenId kScreen = ScreenId::fourLine;
constexpr int kRows = screenLayout(kScreen)->rows, kWidth = screenLayout(kScreen)->cols;
constexpr int kFields = fieldCount(kScreen);
constexpr auto kTemplate = textBlock<kWidth>(
    "4 line display message", "─────┬────────────────", " No. │                ", "─────┼────────────────",
    "<BEL>│                ", "<FF> │                ", "<CR> │                ", "<LF> │                ");
static_assert(kTemplate.rows == kRows);

// Window column 7 is template column 6, right behind the vertical line; row 4 is left out because
// it holds a horizontal line.
constexpr std::array kSpans{AttrSpan{3, 7, 16, kAttrValue}, AttrSpan{5, 7, 16, kAttrValue},
                            AttrSpan{6, 7, 16, kAttrValue}, AttrSpan{7, 7, 16, kAttrValue},
                            AttrSpan{8, 7, 16, kAttrValue}};
// The vertical line starts below the title row, so the top border keeps its plain line.
constexpr std::array kJoins{bottomJoin(kRows, 5), leftJoin(1), rightJoin(kWidth, 1), leftJoin(3),
                            rightJoin(kWidth, 3)};

constexpr FormWindow kWindow{.screen = kScreen, .text = kTemplate.cells, .spans = kSpans, .joins = kJoins};

constexpr int kNumberLengthCount = 5;  // 2..5 digits, disabled

/// Fields 1..4: one bit each, with its text pair.
struct Option {
    BitField bit;
    const std::array<Text8, 2>* texts;
};
constexpr std::array kOptions{Option{kBelField, &kEnableTexts}, Option{kFfField, &kEnableTexts},
                              Option{kCrField, &kEnableTexts}, Option{kLfField, &kLfTexts}};
// Field indices: "No." first, then the options in their order.
constexpr int kFieldNumberLength = 0, kFieldFirstOption = 1;

void showNumberLength(App& app) {
    putChars(app.screen, fieldCell(kScreen, kFieldNumberLength),
             textOf(kNumberLengthTexts, app.working, kNumberLengthField));
}

void showOption(App& app, std::size_t option) {
    const Option& o = kOptions[option];
    putChars(app.screen, fieldCell(kScreen, kFieldFirstOption + static_cast<int>(option)),
             textOf(*o.texts, app.working, o.bit));
}

void numberLengthKeys(App& app, Key key) {
    int n = readField(app.working, kNumberLengthField);
    if (isStepForward(key)) {
        // A code above 4 found in the image also goes to 0, so a step ends within 0..4.
        n = n + 1 >= kNumberLengthCount ? 0 : n + 1;
    } else if (isStepBack(key)) {
        // 0 becomes 7 and is then held to 4, which makes the wrap; 3 becomes 2, and a stray 7
        // becomes 6 and then 4.
        n = (n + 7) & 7;
        if (n >= kNumberLengthCount) n = kNumberLengthCount - 1;
    } else {
        return upDownNavigation(app, key, kFields);
    }
    writeField(app.working, kNumberLengthField, n);
    showNumberLength(app);
}

template <std::size_t Option>
void optionKeys(App& app, Key key) {
    if (!isValueKey(key)) return upDownNavigation(app, key, kFields);
    // On a one-bit code a step of 1 inverts: 1 + 1 = 2, and the mask leaves 0. Forward and back
    // keys therefore do the same.
    stepField(app.working, kOptions[Option].bit, 1);
    showOption(app, Option);
}

constexpr std::array<FieldHandler, kFields> kHandlers{numberLengthKeys, optionKeys<0>, optionKeys<1>,
                                                      optionKeys<2>, optionKeys<3>};

}  // namespace

void paintFourLineSetup(App& app) {
    // The window comes first because its blank template cells would wipe the values.
    drawFormWindow(app.screen, kWindow, app.focus.screenId);
    showNumberLength(app);
    for (std::size_t o = 0; o < kOptions.size(); ++o) showOption(app, o);
}

FieldHandler fourLineHandler(int field) {
    return kHandlers[static_cast<std::size_t>(field)];
}
