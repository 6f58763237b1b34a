/*
 * Checks that pop-ups can be drawn over the screen and removed without a trace. An area is saved,
 * the box is drawn over it, and the restore must bring back each byte. This works only if the save
 * comes before the drawing, the cover includes the shadow, and nested boxes are removed in reverse
 * order. The screens are filled with a pattern so that a misplaced cell shows.
 */
#include "screen/save_areas.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/boxes.h"
#include "screen/popup_windows.h"
#include "support/screen_fills.h"

namespace {

// N is deduced from the area passed in, so one helper serves areas of different sizes.
template <std::size_t N>
void drawAndRemove(Screen& s, SaveArea<N>& area, const PopupGeometry& g) {
    const Rect cover = g.cover();
    // Must come before the drawing, or the box itself would be saved.
    saveArea(s.text, area, cover);
    const std::vector<std::uint8_t> text(static_cast<std::size_t>(g.rows * g.cols), 'X');
    s.box = {s.attr(g.frame), s.attr(g.text), s.attr(g.shadow)};
    if (g.framed)
        drawWindow(s, g.corner, g.rows, g.cols, text);
    else
        drawPlainBox(s, g.corner, g.rows, g.cols, text);
    // The same cover is used for saving and restoring; true says that the area held something.
    EXPECT_TRUE(restoreArea(s.text, area, cover));
}

TEST(SaveAreas, EveryPopUpKindGivesTheScreenBackByteForByte) {
    for (const PopupGeometry& g : kPopups) {
        SCOPED_TRACE(static_cast<int>(g.kind));
        Screen s;
        SaveAreas areas;
        fillWithPattern(s);
        const auto before = s.text.bytes;
        // The geometry names its area by an enumerator, and the switch turns that into the member
        // to use.
        switch (g.area) {
            case AreaKind::menu:
                drawAndRemove(s, areas.menu, g);
                break;
            case AreaKind::browser:
                drawAndRemove(s, areas.browser, g);
                break;
            case AreaKind::readBox:
                drawAndRemove(s, areas.readBox, g);
                break;
            case AreaKind::writeBox:
                drawAndRemove(s, areas.writeBox, g);
                break;
            case AreaKind::help:
                drawAndRemove(s, areas.help, g);
                break;
        }
        EXPECT_EQ(s.text.bytes, before);
    }
}

// A shadow cell outside the cover would stay on the screen after the pop-up is removed, because it
// was never saved.
TEST(SaveAreas, TheCoverHoldsTheBoxAndItsShadow) {
    // Drawing changes cells of the cover only: the shadow is inside it.
    for (const PopupGeometry& g : kPopups) {
        SCOPED_TRACE(static_cast<int>(g.kind));
        Screen s;
        fillWithPattern(s);
        const auto before = s.text.bytes;
        const std::vector<std::uint8_t> text(static_cast<std::size_t>(g.rows * g.cols), 'X');
        s.box = {0x4E, 0x4F, 0x07};
        if (g.framed)
            drawWindow(s, g.corner, g.rows, g.cols, text);
        else
            drawPlainBox(s, g.corner, g.rows, g.cols, text);
        const Rect c = g.cover();
        for (int r = 0; r < kScreenRows; ++r)
            for (int col = 0; col < kScreenCols; ++col) {
                // The upper bounds are exclusive: a cover at row 3 with 7 rows ends on row 9.
                const bool inside = r >= c.corner.row && r < c.corner.row + c.rows && col >= c.corner.col &&
                                    col < c.corner.col + c.cols;
                const std::size_t at = TextScreen::offset({r, col});
                if (!inside) {
                    ASSERT_EQ(s.text.bytes[at], before[at]) << r << "," << col;
                    ASSERT_EQ(s.text.bytes[at + 1], before[at + 1]) << r << "," << col;
                }
            }
    }
}

TEST(SaveAreas, ReadBoxesOverTheWriteBoxUnwindInReverseOrder) {
    Screen s;
    SaveAreas areas;
    fillWithPattern(s);
    const auto before = s.text.bytes;
    const auto& w = popupGeometry(PopupKind::writeBox);
    const auto& r = popupGeometry(PopupKind::readBox);
    // One text serves both boxes; only what lies beneath them is compared.
    const std::vector<std::uint8_t> text(4 * 46, 'W');
    s.box = {1, 2, 3};
    saveWriteBoxArea(s, areas);
    drawWindow(s, w.corner, w.rows, w.cols, text);
    // This state, not the original screen, is what removing the read box must bring back.
    const auto withWriteBox = s.text.bytes;
    // The second round shows that the read area can be used again once it is restored.
    for (int read = 0; read < 2; ++read) {  // the read before and the read after the write
        saveReadBoxArea(s, areas);
        drawWindow(s, r.corner, r.rows, r.cols, text);
        restoreReadBoxArea(s, areas);
        EXPECT_EQ(s.text.bytes, withWriteBox);
    }
    // The write box goes last: its area holds the screen from before both boxes.
    restoreWriteBoxArea(s, areas);
    EXPECT_EQ(s.text.bytes, before);
}

TEST(SaveAreas, RestoringAnAreaThatHoldsNothingLeavesTheScreen) {
    Screen s;
    SaveAreas areas;
    fillWithPattern(s);
    const Rect r{{3, 12}, 7, 53};
    saveArea(s.text, areas.help, r);
    // The first restore empties the area, so a second one has nothing to give.
    EXPECT_TRUE(restoreArea(s.text, areas.help, r));
    // A mark inside the rectangle: a second restore that still copied the old cells would wipe it
    // out.
    s.text.putChar({4, 13}, '#');
    EXPECT_FALSE(restoreArea(s.text, areas.help, r));
    EXPECT_EQ(s.text.ch({4, 13}), '#');
}

}  // namespace
