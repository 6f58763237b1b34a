#include "platform/terminal_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TerminalProfile, ShowsAllRowsTheBarlessTwentyFourOrNone) {
    static const struct {
        int lines, cols, shown;
    } kCases[] = {
        {25, 80, 25}, {50, 132, 25}, {24, 80, 24}, {24, 200, 24},
        {23, 80, 0},  {25, 79, 0},   {20, 80, 0},  {0, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.lines));
        EXPECT_EQ(shownScreenRows(c.lines, c.cols), c.shown);
    }
}

TEST(TerminalProfile, TheNoticeBreaksAtWordsAndSaysThatF10Quits) {
    using Lines = std::vector<std::string>;
    static const struct {
        int lines, cols;
        Lines notice;
    } kCases[] = {
        {20, 79, {"rv417k needs a window of 80 x 24 or more; this one is 79 x 20. F10 quits."}},
        {10, 40, {"rv417k needs a window of 80 x 24 or", "more; this one is 40 x 10. F10 quits."}},
        {12, 20, {"rv417k needs a", "window of 80 x 24 or", "more; this one is", "20 x 12. F10 quits."}},
        // Too narrow for a size: it is cut, the rest stays whole.
        {8, 6, {"rv417k", "needs", "a", "window", "of", "80 x 2", "4 or", "more;"}},
        {2, 20, {"rv417k needs a", "window of 80 x 24 or"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.lines));
        const Lines notice = smallTerminalNotice(c.lines, c.cols);
        EXPECT_EQ(notice, c.notice);
        for (const std::string& line : notice)
            EXPECT_LE(line.size(), static_cast<std::size_t>(c.cols)) << line;
    }
}
