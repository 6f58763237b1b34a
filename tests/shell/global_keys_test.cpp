/*
 * Sends hot keys to a started TestApp and checks the focus state and the painted screen. Where a
 * whole picture is needed, a second app that was only started shows what an untouched screen looks
 * like. A screen switch gives back the cells under a help panel, repaints the windows in their
 * stacking order and sets screen, field, origin and handler together.
 */
#include "shell/global_keys.h"

#include <gtest/gtest.h>

#include "app/focus.h"
#include "codeplug/codeplug_image.h"
#include "forms/map_navigation.h"
#include "forms/map_screen.h"
#include "support/test_app.h"

namespace {

TEST(ScreenSwitch, CtrlF2OnMap1DrawsMap1InactiveAndMap2ActiveOnTop) {
    TestApp t, fresh;
    t.start();
    fresh.start();
    moveFocus(*t, 30);  // with a help panel showing
    t.press(kKeyCtrlF2);
    // These ten characters, 66 bars and the four at the end make 80 columns. Map3 shows only its
    // left edge at column 1, Map2 spans columns 2..76, and of Map1 the right edge at 77 is left.
    std::string top = " ╔╔═[C-F2]";
    for (int i = 0; i < 66; ++i) top += "═";
    EXPECT_EQ(t.rowLine(5), top + "╗╗  ");
    // Map3 and Map1 (col 77) inactive, Map2 active.
    EXPECT_EQ(t.rowAttrs(5), attrRuns({{1, 0x80}, {1, 0x38}, {75, 0x3E}, {1, 0x38}, {2, 0x80}}));
    EXPECT_EQ(t.rowLine(8),
              " ║║  Main│DSB      0│DSB      0│DSB      0│DSB      0│DSB      0│DSB      0│║║  ");
    // 0xB0 marks the focus on field 0, the three cells of the first flag; the other five slots
    // have their flags in 0x39.
    std::string main =
        attrRuns({{1, 0x80}, {1, 0x38}, {1, 0x3E}, {6, 0x3B}, {1, 0x3E}, {3, 0xB0}, {7, 0x3F}, {1, 0x3E}});
    for (int slot = 1; slot < 6; ++slot) main += attrRuns({{3, 0x39}, {7, 0x3F}, {1, 0x3E}});
    // Column 77: Map1's right frame under Map2's shadow; column 78: Map1's own shadow.
    EXPECT_EQ(t.rowAttrs(8), main + attrRuns({{1, 0x3E}, {1, 0x08}, {1, 0x08}, {1, 0x80}}));
    EXPECT_EQ(t->focus.screenId, ScreenId::map2);
    EXPECT_EQ(t->focus.field, 0);
    EXPECT_EQ(t->focus.origin, (Cell{5, 2}));
    EXPECT_EQ(t->focus.handler, &mapEnableFlagField);
    EXPECT_EQ(t->selectedMap, 1);
    EXPECT_FALSE(t->areas.help.holding);
    // The panel of field 30 covered rows 3..9; above the map windows the screen is as before.
    for (int r = 2; r <= 4; ++r) {
        // Rows 2..4 lie above the map windows, so repainting those cannot hide a panel left
        // behind; its saved cells have to be put back.
        EXPECT_EQ(t.rowLine(r), fresh.rowLine(r)) << "panel gone from row " << r;
        EXPECT_EQ(t.rowAttrs(r), fresh.rowAttrs(r)) << "panel gone from row " << r;
    }
    // The handlers now work on Map2.
    t.press(kKeyIns);
    // Slot 0 of Map2, which has map index 1, showed DSB on row 8 above, so it was Ins that enabled
    // it.
    EXPECT_FALSE(readCapCode(t->working, 1, 0).disabled);
    EXPECT_FALSE(readCapCode(t->working, 0, 0).disabled);
}

TEST(ScreenSwitch, TheCurrentScreensHotKeyBringsTheFocusBackToFieldZero) {
    TestApp t, fresh;
    t.start();
    fresh.start();
    moveFocus(*t, 12);
    moveFocus(*t, 13);
    t.press(kKeyCtrlF1);
    EXPECT_EQ(t->focus.field, 0);
    EXPECT_EQ(screenDifference(t, fresh), "") << "the window is painted again, fields 12 and 13 included";
}

TEST(ScreenSwitch, GoingBackToMap1RestacksTheMapWindows) {
    TestApp t, fresh;
    t.start();
    fresh.start();
    // Map3 and Map2 come to the front before Map1 does, and still the result must match a screen
    // that never left Map1.
    t.press({kKeyCtrlF3, kKeyDown, kKeyCtrlF2, kKeyCtrlF1});
    EXPECT_EQ(screenDifference(t, fresh), "");
    EXPECT_EQ(t->focus.handler, fresh->focus.handler);
}

TEST(GlobalKeys, ScreenHotKeysSetTheFocusState) {
    static const struct {
        Key key;
        ScreenId screen;
        int field;
        Cell origin;
    } kKeys[] = {
        {kKeyCtrlF6, ScreenId::displayMode, 5, {3, 1}},   {kKeyAltZ, ScreenId::dealerSerial, 0, {12, 12}},
        {kKeyCtrlF7, ScreenId::iconSetup, 0, {3, 11}},    {kKeyAltF1, ScreenId::operationSetup, 0, {4, 6}},
        {kKeyCtrlF8, ScreenId::powerOnTitle, 0, {3, 21}}, {kKeyAltF2, ScreenId::rfReceiver, 0, {4, 16}},
        {kKeyAltF3, ScreenId::fourLine, 0, {4, 26}},      {kKeyCtrlF3, ScreenId::map3, 0, {5, 1}},
    };
    for (const auto& k : kKeys) {
        SCOPED_TRACE(testing::PrintToString(k.screen));
        TestApp t;
        t.start();
        // The display mode window opens on the field of the stored mode, hence field 5 in the
        // table. The mode therefore has to be stored before the key is pressed.
        writeDisplayMode(t->working, 5);
        moveFocus(*t, 40);
        t.press(k.key);
        EXPECT_EQ(t->focus.screenId, k.screen);
        EXPECT_EQ(t->focus.field, k.field);
        EXPECT_EQ(t->focus.origin, k.origin);
        EXPECT_FALSE(t->areas.help.holding);
        // Map1 is painted again with the inactive frame (where no other window lies over it).
        EXPECT_EQ(t->screen.text.attr({22, 77}), 0x38);
    }
}

TEST(GlobalKeys, OtherKeysDoNothing) {
    static const Key kKeys[] = {
        kKeyCtrlF4, kKeyCtrlF5,  kKeyCtrlF9, kKeyCtrlF10, kKeyAltF4,          kKeyAltF10, kKeyF1,
        kKeyF5,     kKeyShiftF1, kKeyHome,   kKeyPgDn,    makeKey(0x5F, 'x'), kKeyEsc};
    for (Key k : kKeys) {
        SCOPED_TRACE(k);
        TestApp t;
        t.start();
        moveFocus(*t, 20);
        const auto screen = t->screen.text.bytes;
        // The key goes straight to globalKeys(), so a field handler's own use of it cannot affect
        // the outcome.
        globalKeys(*t, k);
        EXPECT_EQ(t->screen.text.bytes, screen);
        EXPECT_EQ(t->focus.screenId, ScreenId::map1);
        EXPECT_EQ(t->focus.field, 20);
    }
}

TEST(GlobalKeys, MenuKeysHideTheHelpPanelFirst) {
    for (Key k : {kKeyAltF, kKeyAltO, kKeyAltP, kKeyAltS}) {
        SCOPED_TRACE(k);
        TestApp t;
        t.start();
        moveFocus(*t, 24);
        t.press(k);
        // Cells still held while a menu is open could later be written back over it, so the help
        // area must be empty by now.
        EXPECT_FALSE(t->areas.help.holding);
    }
}

}  // namespace
