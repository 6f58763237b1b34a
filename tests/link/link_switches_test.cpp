/*
 * Checks how link switches such as /P2 and /S3 are read, both from a whole command tail and from
 * single words. The first two tests give parseLinkSwitches a LinkSwitches and look at the indexes
 * it leaves there. The last asks isLinkSwitchWord about each word, and namesPort only about the
 * words that the first takes as switches.
 */
#include "link/link_switches.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkSwitches, ParsesSwitchesAsTheDosTail) {
    struct Case {
        const char* tail;
        bool ok;
        int port, speed;
    };
    // The digits count from 1 and the indexes from 0, so "/s3 /p2" gives port 1 and speed 2. The
    // defaults are port 0 and speed 1. Of two port switches the later wins, and a bare "/" or "/P"
    // changes nothing.
    static const Case cases[] = {
        {"", true, 0, 1},        {"/s3 /p2", true, 1, 2}, {"/P2/S3", true, 1, 2}, {"/ P2", true, 1, 1},
        {"\t/p3\t", true, 2, 1}, {"/P1 /P3", true, 2, 1}, {"/S1", true, 0, 0},    {"/", true, 0, 1},
        {"/P", true, 0, 1},      {"/S2 /", true, 0, 1},   {"/P 2", false, 0, 1},  {"/P4", false, 0, 1},
        {"/P12", false, 0, 1},   {"/P1x", false, 0, 1},   {"P2", false, 0, 1},    {"/X", false, 0, 1},
        {"/P0", false, 0, 1},    {"/S3 /Q", false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        LinkSwitches cl;
        EXPECT_EQ(parseLinkSwitches(c.tail, &cl), c.ok);
        EXPECT_EQ(cl.portIndex, c.port);
        EXPECT_EQ(cl.speedIndex, c.speed);
    }
}

TEST(LinkSwitches, ARefusedTailLeavesTheSwitchesAsTheyWere) {
    LinkSwitches cl{.portIndex = 2, .speedIndex = 0};
    // "/P1" is good by itself and comes first, yet the port stays 2. Nothing may be stored until
    // the whole tail has been accepted.
    EXPECT_FALSE(parseLinkSwitches("/P1 /S9", &cl));
    EXPECT_EQ(cl.portIndex, 2);
    EXPECT_EQ(cl.speedIndex, 0);
}

// Among the image tool's arguments a word is taken as switches, or as an operand such as an
// absolute path; a word taken as switches may still be refused by the tail's grammar.
TEST(LinkSwitches, TellsSwitchWordsFromPathsAndWhetherTheyNameAPort) {
    struct Case {
        const char* word;
        bool isSwitch, port;
    };
    // A lone switch letter with at most one character after it counts as a switch even when its
    // value is bad, as in "/Px" or "/S9". Two joined switches count only if both are complete and
    // in range, so "/P1/S4" is an operand.
    static const Case cases[] = {
        {"/P1", true, true},      {"/s3", true, false},         {"/P2/S1", true, true},
        {"/S1/p3", true, true},   {"/S1/S2", true, false},      {"/P", true, true},
        {"/S", true, false},      {"/Px", true, true},          {"/S9", true, false},
        {"/P1/S", false, false},  {"/P1/S4", false, false},     {"/P1x", false, false},
        {"/Pa/S1", false, false}, {"/P1/S2x", false, false},    {"/x", false, false},
        {"/", false, false},      {"/pager.img", false, false}, {"P1", false, false},
        {"", false, false},       {"-P1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(isLinkSwitchWord(c.word), c.isSwitch);
        if (c.isSwitch) {
            EXPECT_EQ(namesPort(c.word), c.port);
        }
    }
}

}  // namespace
