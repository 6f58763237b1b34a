/*
 * Checks the 23 status cells in columns 57 to 79: a mark such as Wait! on the left and a message
 * beside it. Messages, stage labels and marks are drawn over each other and each replaces just
 * part of the cells, so the result depends on the order of the calls.
 */
#include "link/status_area.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/main_frame.h"

namespace {

std::string area(const Screen& s) {
    return statusAreaText(s.text.bytes);
}

Screen menuBar() {
    Screen s;
    s.attributes.useColour();
    CodeplugImage image{};
    paintMainFrame(s, image);
    return s;
}

TEST(StatusArea, AStageLabelCoversTheMiddleOfTheMessageAndTheControlStepsOnlyTheirDigit) {
    static const struct {
        const char* label;
        bool write;
        LinkStage stage;
        const char* shown;  ///< columns 64..79
    } kCases[] = {
        {"read connect", false, LinkStage::connect, "   Read-Connect "},
        {"read sync", false, LinkStage::sync, "   Read-Synch.  "},
        {"read control 1", false, LinkStage::control1, "   Read-Contrl1 "},
        {"read control 3", false, LinkStage::control3, "   Read-Contrl3 "},
        {"read data", false, LinkStage::data, "   Read-DataBit "},
        {"read check", false, LinkStage::check, "   Read-Check-B "},
        {"write connect", true, LinkStage::connect, "   Write-Cont-B "},
        {"write control 2", true, LinkStage::control2, "   Write-SetB-2 "},
        {"write data", true, LinkStage::data, "   Write-DataB  "},
        {"write check", true, LinkStage::check, "   Write-CheckB "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        Screen s = menuBar();
        showWaitMark(s);
        // The start message goes first because a stage label covers just its middle and relies on
        // the rest being there.
        showLinkMessage(s, c.write ? LinkMessage::writeStart : LinkMessage::readStart);
        // A run reaches a stage through the ones before it; control 2 and 3 follow control 1.
        for (int k = static_cast<int>(LinkStage::connect); k <= static_cast<int>(c.stage); ++k) {
            const auto st = static_cast<LinkStage>(k);
            // For control 3 this draws Read-Contrl1 and then changes the digit to 2 and to 3.
            // Jumping straight to control 3 would put a digit into an older label.
            showLinkStage(s, c.write ? writeStageLabel(st) : readStageLabel(st), st);
        }
        // Skips the seven cells of the mark, columns 57 to 63.
        EXPECT_EQ(area(s).substr(7), c.shown);
        for (int col = kStatusFirstCol; col <= kStatusLastCol; ++col)
            EXPECT_EQ(s.text.attr({kStatusRow, col}), s.attr(kAttrMenuBar)) << col;
    }
}

TEST(StatusArea, MarksBesideTheMessage) {
    Screen s = menuBar();
    showWaitMark(s);
    showLinkMessage(s, LinkMessage::readOk);
    EXPECT_EQ(area(s), "Wait!  Read code OK !!!");
    clearWaitMark(s);
    EXPECT_EQ(area(s), "       Read code OK !!!");

    showWaitMark(s);
    showLinkMessage(s, LinkMessage::readOk);
    // Blanks Wait! and turns Read into Save; the rest of the text is left over from the readOk
    // message, which must already be shown.
    showSaveMark(s);
    EXPECT_EQ(area(s), "       Save code OK !!!");

    showLinkMessage(s, LinkMessage::writeStart);
    // Recolours all 23 cells but keeps the message, so the failed stage stays readable. The next
    // wait mark has to bring the menu bar colour back.
    showErrorMark(s);
    EXPECT_EQ(area(s), "Error!    Write-Start  ");
    for (int col = kStatusFirstCol; col <= kStatusLastCol; ++col)
        EXPECT_EQ(s.text.attr({kStatusRow, col}), s.attr(kAttrBoxFrame)) << col;
    showWaitMark(s);
    EXPECT_EQ(area(s), "Wait!     Write-Start  ");
    EXPECT_EQ(s.text.attr({kStatusRow, kStatusLastCol}), s.attr(kAttrMenuBar));
}

}  // namespace
