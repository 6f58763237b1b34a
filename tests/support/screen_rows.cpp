/*
 * Reads cells of the app's text screen back as strings and compares a painted window with the
 * expected ones. utf8Row converts each CP437 code to UTF-8, and attrLetters looks each attribute
 * byte up among those of the app's current table. expectWindow applies both to each row and labels
 * its failures with the row number inside the window.
 */
#include "support/screen_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "charset/cp437.h"
#include "charset/utf8.h"

std::string utf8Row(const App& app, int row, int col, int count) {
    std::string out;
    for (int c = col; c < col + count; ++c) appendUtf8(out, unicodeFromCp437(app.screen.text.ch({row, c})));
    return out;
}

std::string attrLetters(const App& app, int row, int col, int count) {
    static constexpr std::array<std::pair<char, Attr>, 10> kLegend{{{'F', kAttrFrameActive},
                                                                    {'I', kAttrFrameInactive},
                                                                    {'T', kAttrTemplate},
                                                                    {'V', kAttrValue},
                                                                    {'*', kAttrFocus},
                                                                    {'M', kAttrMapNumber},
                                                                    {'S', kAttrWindowShadow},
                                                                    {'C', kAttrChosen},
                                                                    {'G', kAttrMessageType},
                                                                    {'D', kAttrDesktop}}};
    std::string out;
    for (int c = col; c < col + count; ++c) {
        const std::uint8_t a = app.screen.text.attr({row, c});
        char letter = '?';
        // The first match wins: when two attributes have the same value in the current table, the
        // letter listed earlier is given.
        for (const auto& [l, attr] : kLegend)
            if (app.screen.attr(attr) == a) {
                letter = l;
                break;
            }
        out += letter;
    }
    return out;
}

void expectWindow(const App& app, Cell corner, int width, std::span<const char* const> text,
                  std::span<const std::string> attrs) {
    // Ends this function on a mismatch, so attrs[i] below stays in range; the calling test itself
    // goes on.
    ASSERT_EQ(text.size(), attrs.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int r = static_cast<int>(i);
        SCOPED_TRACE("window row " + std::to_string(r));
        EXPECT_EQ(utf8Row(app, corner.row + r, corner.col, width), text[i]);
        EXPECT_EQ(attrLetters(app, corner.row + r, corner.col, r == 0 ? width : width + 1), attrs[i]);
    }
}
