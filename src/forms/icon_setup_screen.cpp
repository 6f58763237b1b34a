#include "forms/icon_setup_screen.h"

#include <array>

#include "codeplug/codeplug_fields.h"
#include "forms/form_keys.h"
#include "forms/form_window.h"
#include "screen/value_texts.h"

namespace {

constexpr ScreenId kScreen = ScreenId::iconSetup;
constexpr int kRows = screenLayout(kScreen)->rows, kWidth = screenLayout(kScreen)->cols;
constexpr int kFields = fieldCount(kScreen);
constexpr auto kTemplate = textBlock<kWidth>("Reception Icon trigger timing.  │Map1-                ",
                                             "                                │Map2-                ",
                                             "                                │Map3-                ",
                                             "────────────────────────────────┼─────────────────────",
                                             "Display Public data bank ICON?  │                     ",
                                             "────────────────────────────────┼─────────────────────",
                                             "[Reading message]               │                     ",
                                             "Paging Source Tone display      │                     ",
                                             "timing.                         │                     ");
static_assert(kTemplate.rows == kRows);

// Rows and columns count from 1 here, as the frame takes row and column 0, while the joins below
// count template rows from 0. The digit of "Map1-" is the 36th template character counting from 0,
// hence column 37, and its value starts two cells later at 39.
constexpr std::array kSpans{
    AttrSpan{1, 39, 16, kAttrValue},    AttrSpan{2, 39, 16, kAttrValue},
    AttrSpan{3, 39, 16, kAttrValue},    AttrSpan{5, 34, 18, kAttrValue},
    AttrSpan{7, 34, 18, kAttrValue},    AttrSpan{1, 37, 1, kAttrMapNumber},
    AttrSpan{2, 37, 1, kAttrMapNumber}, AttrSpan{3, 37, 1, kAttrMapNumber},
};
constexpr std::array kJoins{topJoin(32),          bottomJoin(kRows, 32), leftJoin(3),
                            rightJoin(kWidth, 3), leftJoin(5),           rightJoin(kWidth, 5)};

constexpr FormWindow kWindow{.screen = kScreen, .text = kTemplate.cells, .spans = kSpans, .joins = kJoins};

constexpr std::array kTimings{iconTriggerTimingField(0), iconTriggerTimingField(1),
                              iconTriggerTimingField(2)};

// Field indices: the timings of Map1..Map3, then the icon and the tone timing.
constexpr int kFieldIcon = 3, kFieldToneTiming = 4;

void showTiming(App& app, int map) {
    putChars(app.screen, fieldCell(kScreen, map),
             textOf(kIconTimingTexts, app.working, kTimings[static_cast<std::size_t>(map)]));
}
void showIconAnswer(App& app) {
    putChars(app.screen, fieldCell(kScreen, kFieldIcon),
             textOf(kAnswerTexts, app.working, kPublicDataBankIconField));
}
void showToneTiming(App& app) {
    putChars(app.screen, fieldCell(kScreen, kFieldToneTiming),
             textOf(kToneTimingTexts, app.working, kToneTimingField));
}

// A FieldHandler receives the app and the key but no field number, so the map index is fixed at
// compile time, giving one function per map.
template <int Map>
void timingKeys(App& app, Key key) {
    if (isStepForward(key))
        stepField(app.working, kTimings[Map], 1);
    else if (isStepBack(key))
        stepField(app.working, kTimings[Map], -1);
    else
        return upDownNavigation(app, key, kFields);
    // Reached after a step only; the navigation branch has already returned.
    showTiming(app, Map);
}

void iconKeys(App& app, Key key) {
    if (!isValueKey(key)) return upDownNavigation(app, key, kFields);
    stepField(app.working, kPublicDataBankIconField, 1);
    showIconAnswer(app);
}

void toneKeys(App& app, Key key) {
    if (isStepForward(key))
        stepField(app.working, kToneTimingField, 1);
    else if (isStepBack(key))
        stepField(app.working, kToneTimingField, -1);
    else
        return upDownNavigation(app, key, kFields);
    showToneTiming(app);
}

// The position in the table is the field index, so the order must match kFieldIcon and
// kFieldToneTiming. With too few entries the array still compiles and the rest are null handlers.
constexpr std::array<FieldHandler, kFields> kHandlers{timingKeys<0>, timingKeys<1>, timingKeys<2>, iconKeys,
                                                      toneKeys};

}  // namespace

void paintIconSetup(App& app) {
    // The window comes first because its template has blanks where the values go.
    drawFormWindow(app.screen, kWindow, app.focus.screenId);
    for (int map = 0; map < 3; ++map) showTiming(app, map);
    showIconAnswer(app);
    showToneTiming(app);
}

FieldHandler iconSetupHandler(int field) {
    return kHandlers[static_cast<std::size_t>(field)];
}
