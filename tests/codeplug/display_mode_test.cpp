/*
 * Checks the ten-character label of a message type, which depends on the type and the display mode
 * together.
 */
#include "codeplug/display_mode.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(MessageTypeLabel, FollowsTheDisplayMode) {
    struct Case {
        int type, mode;
        std::string_view label;
    };
    // The label starts with the type as a hex digit, so 12 gives C. Type 8 reads Digit144 in mode
    // 8 but Digit140 in mode 12.
    static const Case cases[] = {
        {0, 0, "0.Digit152"},   {9, 8, "9.ASCII144"},  {8, 8, "8.Digit144"}, {8, 12, "8.Digit140"},
        {12, 12, "C.Digit140"}, {13, 0, "D.ASCII144"}, {4, 3, "4.Digit-4L"}, {5, 3, "5.ASCII-4L"},
        {6, 3, "6.Service "},   {11, 0, "B.-Error--"}, {2, 0, "2.-Error--"}, {15, 0, "F.-Error--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto l = messageTypeLabel(c.type, c.mode);
        EXPECT_EQ(std::string_view(l.data(), l.size()), c.label);
    }
}

}  // namespace
