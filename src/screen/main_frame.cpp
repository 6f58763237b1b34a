/*
 * Paints the fixed background of all 25 rows, from texts converted to CP437 at compile time. The
 * number fields are written after the title row because they replace part of it.
 */
#include "screen/main_frame.h"

#include "screen/number_writers.h"
#include "screen/text_block.h"

namespace {
constexpr auto kTitleLine =
    cp437Row<80>("SN:0000000   Brindlecot RV417K Pager Programming   Ver 6.07bate   Dealer:");
constexpr auto kMenuBar = cp437Row<80>(" File  Options  Program  System");
constexpr std::array kHotLetterColumns{1, 7, 16, 25};
constexpr auto kKeyBar =
    cp437Row<80>("F1      F2 Save F3Save+1F4 Read F5      F6      F7      F8      F9      F10 Quit");
static_assert(kKeyBar[72] == 'F' && kKeyBar[74] == '0' && kKeyBar[79] == 't');

// Labels start every 8 columns with a two-character key name; F10 begins at column 72 and needs
// column 74 as well for its third character.
constexpr bool isKeyNameColumn(int c) {
    return (c % 8 <= 1) || c == 74;
}
}  // namespace

void paintMainFrame(Screen& s, const CodeplugImage& image) {
    for (int c = 0; c < kScreenCols; ++c) {
        s.text.put({0, c}, kTitleLine[static_cast<std::size_t>(c)], s.attr(kAttrTitle));
        s.text.put({1, c}, kMenuBar[static_cast<std::size_t>(c)], s.attr(kAttrMenuBar));
    }
    for (int c : kHotLetterColumns) s.text.putAttr({1, c}, s.attr(kAttrHotLetter));
    for (int r = 2; r <= 23; ++r)
        for (int c = 0; c < kScreenCols; ++c) s.text.put({r, c}, ' ', s.attr(kAttrDesktop));
    showDealerNumberInTitle(s, image);
    // Overwrites the seven zeros after "SN:" and leaves the conversion register changed.
    showSerialNumber(s, image, {0, 3}, s.attr(kAttrTitle));
    for (int c = 0; c < kScreenCols; ++c)
        s.text.put({24, c}, kKeyBar[static_cast<std::size_t>(c)],
                   s.attr(isKeyNameColumn(c) ? kAttrKeyName : kAttrKeyLabel));
}
