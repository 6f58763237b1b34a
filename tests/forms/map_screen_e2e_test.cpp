// The map screens of the real program in a real terminal: the stacked windows, Ctrl-F2, the
// arrows and the help panel, as a user sees them.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "support/tmux_driver.h"

namespace {

using namespace std::chrono_literals;

// The terminal colours of the colour attribute set (16-colour palette numbers).
constexpr int kCyan = 6, kBrown = 3, kLightCyan = 14, kYellow = 11, kDarkGrey = 8;

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Polls the pane until the fact holds of a screen that has stopped changing; the last
// capture stays in *seen for the message.
bool waitFor(TmuxSession& tmux, const std::function<bool(const PaneScreen&)>& fact, PaneScreen* seen) {
    return tmux.waitUntilSettled(fact, 5s, seen);
}

bool isFocused(const PaneScreen& s, int row, int col, int cells) {
    for (int c = col; c < col + cells; ++c)
        if (s.at(row, c).bg != kLightCyan) return false;
    return true;
}

// Characters of every cell, and the colours of every cell that shows a glyph; blank cells
// are compared by background only, which is all a blank shows.
std::string looks(const PaneScreen& s) {
    std::string out;
    for (int r = 0; r < static_cast<int>(s.rows.size()); ++r) {
        out += s.text(r) + "\n";
        for (int c = 0; c < static_cast<int>(s.rows[static_cast<std::size_t>(r)].size()); ++c) {
            const PaneCell& cell = s.at(r, c);
            out += std::to_string(cell.bg) + "/" + (cell.ch == " " ? "-" : std::to_string(cell.fg)) + " ";
        }
        out += "\n";
    }
    return out;
}

TEST(MapScreenInATerminal, CtrlF2ArrowsAndTheHelpPanel) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    TmuxSession tmux;
    std::string err;
    ASSERT_TRUE(tmux.start(RV417K_BINARY, &err)) << err;
    PaneScreen s;

    // The three map windows lie stacked, Map1 on top with its tag and the active frame.
    ASSERT_TRUE(tmux.waitForSettled("╔╔╔═[C-F1]", 10s, &s)) << s.dump();
    EXPECT_EQ(s.text(5), " ╔╔╔═[C-F1]" + repeat("═", 66) + "╗  ") << s.dump();
    EXPECT_EQ(s.at(5, 1).fg, kDarkGrey);
    EXPECT_EQ(s.at(5, 2).fg, kDarkGrey);
    EXPECT_EQ(s.at(5, 3).fg, kYellow);
    EXPECT_EQ(s.at(5, 3).bg, kCyan);
    EXPECT_TRUE(isFocused(s, 8, 11, 3)) << "the focus on Map1's first enable flag";

    // Ctrl-F2: Map2 in front with the active frame, Map1 behind it with the inactive one.
    tmux.sendKeys({"C-F2"});
    ASSERT_TRUE(waitFor(
        tmux, [](const PaneScreen& p) { return p.text(5).rfind(" ╔╔═[C-F2]", 0) == 0; }, &s))
        << "Ctrl-F2 did not bring Map2 to the front\n"
        << s.dump();
    EXPECT_EQ(s.text(5), " ╔╔═[C-F2]" + repeat("═", 66) + "╗╗  ");
    EXPECT_EQ(s.at(5, 2).fg, kYellow) << "Map2's frame is active";
    EXPECT_EQ(s.at(5, 77).fg, kDarkGrey) << "Map1's corner shows behind, inactive";
    EXPECT_EQ(s.at(6, 6).ch, "2");
    EXPECT_TRUE(waitFor(
        tmux, [](const PaneScreen& p) { return isFocused(p, 8, 10, 3); }, &s))
        << "the focus on Map2's first enable flag\n"
        << s.dump();

    // Right moves the highlight to the address beside it.
    tmux.sendKeys({"Right"});
    ASSERT_TRUE(waitFor(
        tmux, [](const PaneScreen& p) { return isFocused(p, 8, 13, 7); }, &s))
        << s.dump();
    EXPECT_NE(s.at(8, 10).bg, kLightCyan) << "the enable flag lost the highlight";
    const std::string beforePanel = looks(s);

    // Down to the alerting-type row: the help panel over the upper part of the window.
    tmux.sendKeys({"Down"});
    ASSERT_TRUE(tmux.waitForSettled("Select one of the following alerting types for the", 5s, &s))
        << s.dump();
    ASSERT_TRUE(waitFor(
        tmux, [](const PaneScreen& p) { return isFocused(p, 10, 10, 10); }, &s))
        << s.dump();
    EXPECT_EQ(s.at(3, 12).bg, kBrown) << "the panel in its own colours";
    EXPECT_EQ(s.at(3, 12).fg, kYellow);

    // Up to the enable flag, Right to the address: the screen is as it was before the panel.
    tmux.sendKeys({"Up"});
    ASSERT_TRUE(waitFor(
        tmux, [](const PaneScreen& p) { return isFocused(p, 8, 10, 3); }, &s))
        << s.dump();
    EXPECT_FALSE(s.contains("alerting types")) << s.dump();
    tmux.sendKeys({"Right"});
    ASSERT_TRUE(waitFor(
        tmux, [](const PaneScreen& p) { return isFocused(p, 8, 13, 7); }, &s))
        << s.dump();
    EXPECT_EQ(looks(s), beforePanel);

    tmux.sendKeys({"F10"});
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(10s, &status));
    EXPECT_EQ(status, 0);
}

}  // namespace
