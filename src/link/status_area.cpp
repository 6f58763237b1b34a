#include "link/status_area.h"

#include "screen/text_block.h"

namespace {
constexpr int kRow = 1, kFirstCol = 57, kLastCol = 79, kStepCol = 78;
constexpr auto kWaitMark = cp437Row<7>("Wait!");
constexpr auto kErrorMark = cp437Row<6>("Error!");

void paintAttributes(Screen& s, std::uint8_t attribute) {
    for (int c = kFirstCol; c <= kLastCol; ++c) s.text.putAttr({kRow, c}, attribute);
}
}  // namespace

void showWaitMark(Screen& s) {
    paintAttributes(s, s.attr(kAttrMenuBar));
    for (int i = 0; i < 7; ++i) s.text.putChar({kRow, kFirstCol + i}, kWaitMark[static_cast<std::size_t>(i)]);
}

void showErrorMark(Screen& s) {
    for (int i = 0; i < 6; ++i)
        s.text.putChar({kRow, kFirstCol + i}, kErrorMark[static_cast<std::size_t>(i)]);
    paintAttributes(s, s.attr(kAttrBoxFrame));
}

void clearMark(Screen& s, int lastCol) {
    for (int c = kFirstCol; c <= lastCol; ++c) s.text.putChar({kRow, c}, ' ');
}

void showStepDigit(Screen& s, char digit) {
    s.text.putChar({kRow, kStepCol}, static_cast<std::uint8_t>(digit));
}
