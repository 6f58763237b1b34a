/*
 * Shows the sixteen display modes as a fixed table and lets the keys move the choice along it. The
 * mode lives in the working image: a key reads it from there, stores its neighbour and moves the
 * focus to the field of the same number, and the painter reads it again to highlight that field.
 * Window text, attribute spans and joins are built at compile time.
 */
#include "forms/display_mode_screen.h"

#include <array>

#include "app/focus.h"
#include "app/screen_switch.h"
#include "codeplug/display_mode.h"
#include "forms/form_keys.h"
#include "forms/form_window.h"

namespace {

constexpr ScreenId kScreen = ScreenId::displayMode;
constexpr int kRows = screenLayout(kScreen)->rows, kWidth = screenLayout(kScreen)->cols;

constexpr auto kTemplate =
    textBlock<kWidth>("Read Message Display Mode.│ 1│ 2│ 3│ 4│ 5│ 6│ 7│ 8│ 9│10│11│12│13│14│15│16",
                      "─────────────────────┬Type┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──",
                      "Character display per│0--7│15│15│15│15│15│15│15│15│15│15│15│15│15│15│15│15",
                      "line.                │8--B│14│14│14│14│14│14│14│14│14│14│14│14│14│14│14│14",
                      "                     │C--F│14│14│14│14│14│14│14│14│14│14│14│14│14│14│14│14",
                      "─────────────────────┼Type┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──┼──",
                      "Length of the message│0--7│ 2│ 2│ 3│ 3│ 1│ 1│ 1│ 1│ 2│ 2│ 3│ 3│ 1│ 1│ 1│ 1",
                      "tag number.          │8--B│ 2│ 2│ 3│ 3│ 1│ 1│ 1│ 1│ 4│ 4│ 4│ 4│ 0│ 0│ 0│ 0",
                      "                     │C--F│ 4│ 2│ 4│ 3│ 0│ 2│ 0│ 3│ 4│ 2│ 4│ 3│ 0│ 2│ 0│ 3");

// The fixed numbers of the template are the table of the modes.
constexpr bool templateMatchesTagLengths() {
    for (int m = 0; m < kDisplayModeCount; ++m) {
        const auto& t = kTagLengths[static_cast<std::size_t>(m)];
        const std::uint8_t lengths[3] = {t.low, t.mid, t.high};
        // Each mode takes three columns, and its units digit stands at 28 + 3m. Mode 8, headed 9,
        // has lengths 2, 4, 4, so column 52 of template rows 6 to 8 must read 2, 4, 4. Changing
        // only the table or only the template stops the build.
        for (int g = 0; g < 3; ++g)
            if (kTemplate.cell(6 + g, 28 + 3 * m) != '0' + lengths[g]) return false;
    }
    return true;
}
static_assert(kTemplate.rows == kRows && templateMatchesTagLengths());

// Each mode's column of the table starts where its field does.
constexpr int headingColumn(int mode) {
    return focusTable(kScreen)[static_cast<std::size_t>(mode)].col;
}

// Span rows count the frame, so they are one more than the template row: 1 is the heading, 3 and 7
// are the 0--7 rows of the two parts.
constexpr std::array kSpans = [] {
    std::array<AttrSpan, std::size_t{3} * kDisplayModeCount> spans{};
    std::size_t next = 0;
    for (int k = 0; k < kDisplayModeCount; ++k) {
        spans[next++] = {1, headingColumn(k), 2, kAttrValue};
        spans[next++] = {3, headingColumn(k), 2, kAttrMessageType};
        spans[next++] = {7, headingColumn(k), 2, kAttrMessageType};
    }
    return spans;
}();

constexpr std::array kJoins = [] {
    // The size must equal the number of joins added below, here 37; a spare entry would stay a
    // zero character aimed at the top-left corner.
    std::array<Join, 4 + 1 + 2 * kDisplayModeCount> joins{};
    std::size_t n = 0;
    joins[n++] = leftJoin(1);
    joins[n++] = leftJoin(5);
    joins[n++] = rightJoin(kWidth, 1);
    joins[n++] = rightJoin(kWidth, 5);
    // The line at column 21 begins under the title text, so it meets only the bottom border, while
    // the mode columns' lines meet both.
    joins[n++] = bottomJoin(kRows, 21);
    for (int k = 0; k < kDisplayModeCount; ++k) {
        joins[n++] = topJoin(26 + 3 * k);
        joins[n++] = bottomJoin(kRows, 26 + 3 * k);
    }
    return joins;
}();

constexpr FormWindow kWindow{.screen = kScreen, .text = kTemplate.cells, .spans = kSpans, .joins = kJoins};

// The sixteen fields are one row; the field of the new mode takes the focus.
void chooseMode(App& app, int mode) {
    writeDisplayMode(app.working, mode);
    changeFocus(app, kScreen, static_cast<std::uint8_t>(mode), FocusChange::withinRow);
}

void displayModeKeys(App& app, Key key) {
    // The step starts from the stored mode and wraps at both ends. Going back adds 15 instead of
    // subtracting 1, because -1 % 16 is -1 in C++; mode 0 thus leads to 15.
    const int m = readDisplayMode(app.working);
    const std::uint8_t scan = scanOf(key);
    if (isStepForward(key) || scan == kScanRight || scan == kScanDown)
        chooseMode(app, (m + 1) % kDisplayModeCount);
    else if (isStepBack(key) || scan == kScanLeft || scan == kScanUp)
        chooseMode(app, (m + kDisplayModeCount - 1) % kDisplayModeCount);
    else
        passToGlobalKeys(app, key);
}

}  // namespace

void paintDisplayMode(App& app) {
    Screen& s = app.screen;
    // The window comes first because it sets attributes itself and would paint over the highlight.
    // The loop then changes attributes only, leaving the heading's digits in place.
    drawFormWindow(s, kWindow, app.focus.screenId);
    const int m = readDisplayMode(app.working);
    const Cell chosen = fieldCell(kScreen, m);
    for (int i = 0; i < focusTable(kScreen)[static_cast<std::size_t>(m)].cells; ++i)
        s.text.putAttr(chosen + Cell{0, i}, s.attr(kAttrChosen));
}

// The field number is not needed, as the handler takes the current mode from the image.
FieldHandler displayModeHandler(int) {
    return displayModeKeys;
}
