/*
 * Starts the whole application on a test screen and compares the title, menu and key bar rows, and
 * one desktop cell, with fixed text and attributes.
 */
#include "screen/main_frame.h"

#include <gtest/gtest.h>

#include "support/test_app.h"

namespace {

TEST(MainFrame, PaintsTitleMenuDesktopAndKeyBar) {
    TestApp t;
    t.start();
    EXPECT_EQ(t.rowText(0),
              "SN:0000000   Brindlecot RV417K Pager Programming   Ver 6.07bate   Dealer:0000000");
    EXPECT_EQ(t.rowText(1, 0, 31), " File  Options  Program  System");
    std::string menuAttrs(80, '\x70');
    // These columns hold the initials of the four menu names, the only cells of the row in another
    // colour.
    for (int c : {1, 7, 16, 25}) menuAttrs[static_cast<std::size_t>(c)] = '\x7C';
    EXPECT_EQ(t.rowAttrs(1), menuAttrs);
    EXPECT_EQ(t.rowText(24),
              "F1      F2 Save F3Save+1F4 Read F5      F6      F7      F8      F9      F10 Quit");
    EXPECT_EQ(t.rowAttrs(24, 72, 4), "\x1E\x1E\x1E\x17");
    // Each key has 8 columns: two for its name, then six for its label. F10 needs three for its
    // name.
    EXPECT_EQ(t.rowAttrs(24, 0, 10), "\x1E\x1E\x17\x17\x17\x17\x17\x17\x1E\x1E");
    EXPECT_EQ(t->screen.text.attr({23, 0}), 0x80);
}

}  // namespace
