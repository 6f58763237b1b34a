/*
 * Checks that start fills the working image and paints the title line, and that keyLoop reads
 * scripted keys until plain F10.
 */
#include "shell/lifecycle.h"

#include <gtest/gtest.h>

#include "codeplug/default_image.h"
#include "support/test_app.h"

namespace {

TEST(StartUp, FillsTheWorkingImageAndPaintsTheTitleLine) {
    TestApp t;
    t.start();
    EXPECT_EQ(t->working, defaultImage());
    EXPECT_EQ(t.rowText(0, 0, 13), "SN:0000000   ");
    EXPECT_EQ(t.rowText(0, 66, 14), "Dealer:0000000");
    EXPECT_EQ(t.rowAttrs(0), std::string(80, '\x1F'));
    EXPECT_EQ(t->focus.screenId, ScreenId::map1);
    EXPECT_EQ(t->focus.field, 0);
    EXPECT_EQ(t->focus.origin, (Cell{5, 3}));
}

TEST(StartUp, TakesTheSwitchesAndTheMonochromeSet) {
    TestApp t;
    t.terminal.mono = true;
    t.start({.portIndex = 2, .speedIndex = 0});
    EXPECT_EQ(t->speedIndex, 0);
    EXPECT_EQ(t->screen.text.attr({0, 0}), 0x0F);
}

TEST(KeyLoop, EndsOnPlainF10Only) {
    TestApp t;
    t.start();
    // The first three are F10 with another key held and must pass through the loop; plain F10 ends
    // it, leaving F4 as the one key in the queue.
    t.keys.keys = {kKeyShiftF10, kKeyCtrlF10, kKeyAltF10, kKeyF10, kKeyF4};
    keyLoop(*t);
    EXPECT_EQ(t.keys.keys.size(), 1u);  // F4 was never read
}

}  // namespace
