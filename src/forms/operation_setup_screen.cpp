#include "forms/operation_setup_screen.h"

#include <array>

#include "codeplug/codeplug_fields.h"
#include "forms/form_keys.h"
#include "forms/form_window.h"
#include "screen/value_texts.h"

namespace {

constexpr ScreenId kScreen = ScreenId::operationSetup;
constexpr int kRows = screenLayout(kScreen)->rows, kWidth = screenLayout(kScreen)->cols;
constexpr int kFields = fieldCount(kScreen);
constexpr auto kTemplate = textBlock<kWidth>("Select standard operation mode ?                      │      ",
                                             "──────────────────────────────────────────────────────┼──────",
                                             "Select stock pager operation mode ?                   │      ",
                                             "──────────────────────────────────────────────────────┼──────",
                                             "Key-tone ON ?                                         │      ",
                                             "──────────────────────────────────────────────────────┼──────",
                                             "Return to standby screen after the last key operation?│      ",
                                             "──────────────────────────────────────────────────────┼──────",
                                             "[Reading message]                                     │      ",
                                             "LCM display OFF after the last key operation ?        │      ",
                                             "──────────────────────────────────────────────────────┼──────",
                                             "Standby screen & LCM display delay timing after the   │      ",
                                             "last key operation.                                   │second",
                                             "──────────────────────────────────────────────────────┼──────",
                                             "Back light ON delay timing after the last key         │      ",
                                             "operation.                                            │second");
static_assert(kTemplate.rows == kRows);

constexpr int kValueCol = 55;  // template column of every value
// Template rows counted from 0. Each delay takes two rows, 11 and 12 or 14 and 15, so its unit
// "second" gets the value colour too.
constexpr std::array kValueRows{0, 2, 4, 6, 8, 11, 12, 14, 15};
constexpr std::array kSeparatorRows{1, 3, 5, 7, 10, 13};

constexpr std::array kSpans = [] {
    std::array<AttrSpan, kValueRows.size()> spans{};
    // Spans count from 1 inside the frame, so template row 0 and column 55 become row 1 and column
    // 56. The width of 6 fits the word "second".
    for (std::size_t i = 0; i < kValueRows.size(); ++i)
        spans[i] = {kValueRows[i] + 1, kValueCol + 1, 6, kAttrValue};
    return spans;
}();
// Column 54 holds the vertical line, just left of the values.
constexpr auto kJoins = lineJoins(kRows, kWidth, 54, kSeparatorRows);

constexpr FormWindow kWindow{.screen = kScreen, .text = kTemplate.cells, .spans = kSpans, .joins = kJoins};

/// A yes/no question (fields 0..4, top to bottom): its bit, and whether a set bit means "Yes".
struct Question {
    BitField bit;
    bool setMeansYes;
};
// The index is the field number, used by showAnswer and questionKeys, so the order must follow the
// screen. For the key tone a clear bit means "Yes".
constexpr std::array kQuestions{
    Question{kStandardOperationField, true}, Question{kStockPagerOperationField, true},
    Question{kKeyToneField, false},          Question{kReturnToStandbyField, false},
    Question{kLcmDisplayOffField, true},
};

// Field indices of the two delays, below the questions.
constexpr int kFieldStandby = 5, kFieldBackLight = 6;

void showAnswer(App& app, int field) {
    const Question& q = kQuestions[static_cast<std::size_t>(field)];
    // The two comparisons cancel the polarity: with setMeansYes false, a bit of 0 gives false ==
    // false and so "Yes", while a bit of 1 gives "No".
    const bool yes = (readField(app.working, q.bit) == 1) == q.setMeansYes;
    putChars(app.screen, fieldCell(kScreen, field), kAnswerTexts[yes ? 1 : 0]);
}

/// A delay code k shown as 2 x (k + 1) seconds, two digits with a leading zero.
void showDelay(App& app, BitField f, int field) {
    // Code 0 shows as 02 and code 15 as 32. Two digits are enough for codes up to 48.
    const int seconds = 2 * (readField(app.working, f) + 1);
    const std::array<std::uint8_t, 2> digits{static_cast<std::uint8_t>('0' + seconds / 10),
                                             static_cast<std::uint8_t>('0' + seconds % 10)};
    putChars(app.screen, fieldCell(kScreen, field), digits);
}

// The field number is a template argument because a handler is given only the app and the key.
// Every value key steps the raw bit, whatever its polarity; showAnswer turns it into the right
// word.
template <int Field>
void questionKeys(App& app, Key key) {
    if (!isValueKey(key)) return upDownNavigation(app, key, kFields);
    stepField(app.working, kQuestions[Field].bit, 1);
    showAnswer(app, Field);
}

void standbyKeys(App& app, Key key) {
    if (isStepForward(key))
        stepField(app.working, kStandbyDelayField, 1);
    else if (isStepBack(key))
        stepField(app.working, kStandbyDelayField, -1);
    else
        return upDownNavigation(app, key, kFields);
    showDelay(app, kStandbyDelayField, kFieldStandby);
    // The back light never stays on longer than the standby delay.
    const int s = readField(app.working, kStandbyDelayField);
    // Uses the standby code as it is after the step. If it has dropped to 5 while the back light
    // code is 7, the back light becomes 5; a lower back light code is kept.
    if (readField(app.working, kBackLightDelayField) >= s) writeField(app.working, kBackLightDelayField, s);
    // Redrawn on every standby step, since the line above may have changed it.
    showDelay(app, kBackLightDelayField, kFieldBackLight);
}

void backLightKeys(App& app, Key key) {
    const int s = readField(app.working, kStandbyDelayField);
    int b = readField(app.working, kBackLightDelayField);
    if (isStepForward(key)) {
        // Counts up and returns to 0 on reaching the standby code: with s = 3 the codes run 0, 1,
        // 2, 0. With s = 0 the result stays 0.
        b = (b + 1) & 15;
        if (b >= s) b = 0;
    } else if (isStepBack(key)) {
        // Adding 15 under the mask subtracts 1 without going negative. From 0 it gives 15, which
        // is then cut to the standby code: with s = 3 the codes run 0, 3, 2, 1, 0.
        b = (b + 15) & 15;
        if (b >= s) b = s;
    } else {
        return upDownNavigation(app, key, kFields);
    }
    writeField(app.working, kBackLightDelayField, b);
    showDelay(app, kBackLightDelayField, kFieldBackLight);
}

// Indexed by field number: the questions first, then kFieldStandby and kFieldBackLight.
constexpr std::array<FieldHandler, kFields> kHandlers{questionKeys<0>, questionKeys<1>, questionKeys<2>,
                                                      questionKeys<3>, questionKeys<4>, standbyKeys,
                                                      backLightKeys};

}  // namespace

void paintOperationSetup(App& app) {
    drawFormWindow(app.screen, kWindow, app.focus.screenId);
    // The loop index serves as both question and field number, which works because the questions
    // are the first fields.
    for (int f = 0; f < static_cast<int>(kQuestions.size()); ++f) showAnswer(app, f);
    showDelay(app, kStandbyDelayField, kFieldStandby);
    showDelay(app, kBackLightDelayField, kFieldBackLight);
}

FieldHandler operationSetupHandler(int field) {
    return kHandlers[static_cast<std::size_t>(field)];
}
