// Long random walks of keys over the whole program: after every key the screen must be the
// one that painting the current window again would give, and the focus, the handler and the
// save areas must agree with the state of the user interface.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "app/focus.h"
#include "app/menu_state.h"
#include "app/screen_switch.h"
#include "files/browser_layout.h"
#include "files/file_browser.h"
#include "files/title_file.h"
#include "link/write_protocol.h"
#include "platform/posix_file_system.h"
#include "screen/focus_tables.h"
#include "screen/main_frame.h"
#include "screen/popup_windows.h"
#include "shell/screen_table.h"
#include "support/pager_app.h"
#include "support/scratch_folder.h"

namespace {

// The keys of each state of the user interface; the pager transfers are slow even in
// virtual time, so they come seldom.
constexpr std::array kEditingKeys{
    kKeyUp,     kKeyDown,  kKeyLeft,      kKeyRight,  kKeyIns,    kKeyDel,      kKeySpace,  kKeyEnter,
    kKeyEsc,    kKeyTab,   kKeyBackspace, kKeyCtrlF1, kKeyCtrlF2, kKeyCtrlF3,   kKeyCtrlF6, kKeyCtrlF7,
    kKeyCtrlF8, kKeyAltF1, kKeyAltF2,     kKeyAltF3,  kKeyAltZ,   kKeyAltF,     kKeyAltO,   kKeyAltP,
    kKeyAltS,   kKeyHome,  kKeyF1,        kKeyCtrlF4, kKeyAltF10, kKeyShiftF10, kKeyUp,     kKeyDown,
    kKeyLeft,   kKeyRight, kKeyIns,       kKeyDel,
};
constexpr std::array kLinkKeys{kKeyF2, kKeyF3, kKeyF4};
// A key that stands here more than once is drawn more often: Up has 3 chances in 14, Esc only 1,
// so a menu stays open long enough for its highlight to move.
constexpr std::array kMenuKeys{kKeyUp,    kKeyDown,  kKeyUp,    kKeyDown, kKeyUp,   kKeyDown, kKeyLeft,
                               kKeyRight, kKeyEnter, kKeyEnter, kKeyEsc,  kKeyAltF, kKeyAltO, kKeyTab};
// Tab, Down and Right have 3 chances in 18 each and Esc has 1, which keeps the walk in the browser
// and takes it back and forth between the Name box and the list.
constexpr std::array kBrowserKeys{kKeyTab,   kKeyTab, kKeyTab,   kKeyUp,        kKeyDown,  kKeyLeft,
                                  kKeyRight, kKeyUp,  kKeyDown,  kKeyBackspace, kKeyEnter, kKeyDel,
                                  kKeyRight, kKeyEsc, kKeySpace, kKeyDown,      kKeyRight, kKeyLeft};
constexpr std::string_view kWalkChars = "0123456789+-. aZ~crCR\"!*";

// The values index the five counters of seen in the walk, so a new mode needs a larger array
// there.
enum class Mode { editing, menu, browser, failureBox, fileBox };

// The order of the tests matters. A box is known by its handler alone and wins over the browser
// and menu flags. The browser is asked for before the menu because the menu's save area is still
// held while the browser is open, and checkMenuState would refuse that state.
Mode modeOf(const App& a) {
    if (a.focus.handler == transferFailedHandler) return Mode::failureBox;
    if (a.focus.handler == unworkableBoxKeys) return Mode::fileBox;
    if (a.browser.open) return Mode::browser;
    if (a.menu.open != kMenuNone) return Mode::menu;
    return Mode::editing;
}

// The cells a window keeps of what was typed until it is painted again: leading zeros of a
// map address, and the mark of the current display mode, set only by the painter.
bool mayDifferAfterRepaint(const App& a, Cell c) {
    // A cell that gets true here is left out of the comparison altogether, character and colour,
    // so each range is kept as narrow as the window allows.
    const ScreenId id = a.focus.screenId;
    if (isMapScreen(id)) {
        // The address fields are the odd entries of the focus table: slot 0 is entry 1, slot 5 is
        // entry 11. Their places are relative to the window, hence the origin is added.
        for (int slot = 0; slot < 6; ++slot) {
            const FieldPlace& f = kMapFocusTable[static_cast<std::size_t>(2 * slot + 1)];
            const Cell first = a.focus.origin + Cell{f.row, f.col};
            if (c.row == first.row && c.col >= first.col && c.col < first.col + f.cells) return true;
        }
    }
    // The Dealer Number is painted in the template colours and cleared in the value colours.
    if (id == ScreenId::dealerSerial && c.row == a.focus.origin.row + 1 && c.col >= a.focus.origin.col + 15 &&
        c.col < a.focus.origin.col + 22)
        return true;
    if (id == ScreenId::displayMode) {
        const Cell heading = a.focus.origin + Cell{1, 28};
        if (c.row == heading.row && c.col >= heading.col && c.col < heading.col + 48) return true;
    }
    return false;
}

// Returns an empty string when all agrees, else a text for the first disagreement. The ScreenId
// and the field index are tested first because the handler lookup after them relies on both being
// in range.
std::string checkEditingState(const App& a) {
    const ScreenId id = a.focus.screenId;
    if (!isScreen(id)) return "ScreenId " + testing::PrintToString(id) + " while no menu is open";
    if (a.focus.field >= focusTable(id).size()) return "field index out of range";
    if (a.focus.handler != screenInfo(id)->handlerFor(a.focus.field)) return "handler is not the field's";
    // Fields 12 and up of a map screen belong to the panel. The help area must hold cells exactly
    // while one of them has the focus, so both a panel left open and a panel without saved cells
    // are found.
    const bool panel = isMapScreen(id) && a.focus.field >= 12;
    if (a.areas.help.holding != panel) return "help area holding " + std::to_string(a.areas.help.holding);
    if (a.areas.menu.holding || a.areas.browser.holding || a.areas.readBox.holding ||
        a.areas.writeBox.holding)
        return "a pop-up area still holds cells";

    // The title line shows the image's numbers; the menu bar (up to the status area) and
    // the function-key bar are as painted at start-up.
    App frame = a;
    // The frame is painted into a copy, so that the check leaves the walked screen as the keys
    // made it.
    paintMainFrame(frame.screen, a.working);
    for (int r : {0, 1, 24})
        for (int c = 0; c < (r == 1 ? 57 : kScreenCols); ++c) {
            const Cell cell{r, c};
            if (a.screen.text.ch(cell) != frame.screen.text.ch(cell) ||
                a.screen.text.attr(cell) != frame.screen.text.attr(cell))
                return "frame cell (" + std::to_string(r) + ", " + std::to_string(c) +
                       ") is not the main frame's";
        }

    // Work on a second copy again. The panel is hidden before the repaint, yet the comparison
    // makes no exception for its cells: when the focus is in a panel, the repaint itself has to
    // bring it back.
    App again = a;
    hideHelpPanel(again);
    repaintCurrentScreen(again);
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) {
            const Cell cell{r, c};
            if (mayDifferAfterRepaint(a, cell)) continue;
            // The foreground of a blank does not show.
            const std::uint8_t ch = a.screen.text.ch(cell);
            // The mask picks the attribute bits that count. For a blank, 0x07 against 0x0F differs
            // by 0x08, which 0xF0 removes, so the cells are equal; 0x07 against 0x17 leaves 0x10,
            // another background, and is reported. Character 0 is treated as a blank here, but the
            // character codes themselves must still match.
            const std::uint8_t shown = ch == ' ' || ch == 0 ? 0xF0 : 0xFF;
            if (ch != again.screen.text.ch(cell) ||
                ((a.screen.text.attr(cell) ^ again.screen.text.attr(cell)) & shown) != 0) {
                // The message carries the whole row from both screens, as one cell alone seldom
                // tells what was left behind.
                std::string now, then;
                for (int k = 0; k < kScreenCols; ++k) {
                    now += static_cast<char>(a.screen.text.ch({r, k}));
                    then += static_cast<char>(again.screen.text.ch({r, k}));
                }
                return "cell (" + std::to_string(r) + ", " + std::to_string(c) +
                       ") differs from a repaint: " + std::to_string(a.screen.text.attr(cell)) + " vs " +
                       std::to_string(again.screen.text.attr(cell)) + "\n" + now + "\n" + then + "\nfield " +
                       std::to_string(a.focus.field) + " screen " + testing::PrintToString(id);
            }
        }
    return {};
}

std::string checkMenuState(const App& a) {
    if (a.focus.screenId != kNoScreen) return "a menu is open with a ScreenId";
    if (!a.areas.menu.holding || a.areas.help.holding) return "menu or help area";
    // The menu number is used as an index, which is sound only because modeOf gives Mode::menu for
    // no value of kMenuNone.
    const MenuGeometry& m = kMenus[static_cast<std::size_t>(a.menu.open)];
    const std::uint8_t on = a.screen.attr(kAttrMenuHighlight);
    // The loop does not stop at the menu's last item: it goes on down the column, so a highlight
    // that strayed below the menu is found too. It ends before row 24, the function-key bar.
    for (int item = 0; item < 14; ++item) {
        const Cell first = m.bar + Cell{item, 0};
        if (first.row > 23) break;
        const bool lit = a.screen.text.attr(first) == on;
        // One comparison covers both errors, a chosen item that is not lit and another item that
        // is.
        if (lit != (item == a.menu.index)) return "bar of item " + std::to_string(item);
    }
    return {};
}

// The browser has one highlight, either on the Name box or on one slot of the list. The current
// handler decides which, and every other place must be without it.
std::string checkBrowserState(const App& a) {
    if (!a.areas.menu.holding || !a.areas.browser.holding) return "menu or browser area";
    const std::uint8_t on = a.screen.attr(kAttrMenuHighlight);
    const bool nameBox = a.focus.handler == nameBoxKeys;
    // Each cell of the box is looked at, so a highlight that covers only part of it fails in
    // either direction.
    for (int i = 0; i < kNameBoxCells; ++i)
        if ((a.screen.text.attr(kNameBox + Cell{0, i}) == on) != nameBox) return "Name box highlight";
    for (int row = 0; row < BrowserState::kSlotRows; ++row)
        for (int col = 0; col < BrowserState::kSlotColumns; ++col) {
            const bool selected = !nameBox && row == a.browser.slotRow && col == a.browser.slotColumn;
            for (int i = 0; i < kSlotNameCells; ++i)
                if ((a.screen.text.attr(slotNameCell(row, col) + Cell{0, i}) == on) != selected)
                    return "slot highlight " + std::to_string(row) + "," + std::to_string(col);
        }
    // Entries run down the columns, ten to a column: with topEntry 20, column 2 and row 3 the
    // highlight is on entry 20 + 20 + 3 = 43. That must be below entryCount, or Enter would act on
    // a slot without a name.
    const int entry = a.browser.topEntry + 10 * a.browser.slotColumn + a.browser.slotRow;
    if (!nameBox && entry >= a.browser.entryCount) return "highlight on an empty slot";
    return {};
}

TEST(KeyWalk, EveryStateAgreesWithARepaintOfTheCurrentWindow) {
    ScratchFolder folder;
    ScratchFolder::makeDirectory("SUB");
    ScratchFolder::writeFile("A.TXT", "HELLO\r\n\x1a");
    // 34 names are more than three columns of ten, which gives the highlight room to move
    // sideways.
    for (int i = 0; i < 34; ++i) ScratchFolder::writeFile("F" + std::to_string(i) + ".TXT", "X");
    // Declared outside the loop because every App of the walk keeps a pointer to it.
    PosixFileSystem files;
    std::array<int, 5> seen{};
    int seenList = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // Every other walk has a pager that keeps nothing of a write: its writes fail.
        PagerApp t(seed % 2 ? PagerFault::none : PagerFault::noRetain);
        t->platform.files = &files;
        t.start();
        // The generator's sequence is fixed by the standard, and the keys are taken with a plain
        // remainder instead of a library distribution, so a seed gives the same draws with every
        // standard library.
        std::mt19937 rng(seed);
        std::string trail;
        for (int step = 0; step < 300; ++step) {
            const auto pick = [&](auto const& keys) { return keys[rng() % keys.size()]; };
            Key k = 0;
            // One key in four is a typed character, whatever the mode, so the boxes and menus get
            // characters as well.
            if (rng() % 4 == 0) {
                k = asciiKey(kWalkChars[rng() % kWalkChars.size()]);
            } else {
                // The mode before the key chooses the set to draw from; after the key it is worked
                // out anew, since the key may have opened or closed something.
                switch (modeOf(*t)) {
                    case Mode::editing:
                        k = rng() % 40 == 0 ? pick(kLinkKeys) : pick(kEditingKeys);
                        break;
                    case Mode::menu:
                        k = pick(kMenuKeys);
                        break;
                    case Mode::browser:
                        k = pick(kBrowserKeys);
                        break;
                    default:
                        k = pick(kEditingKeys);
                        break;
                }
            }
            trail += std::to_string(k) + " ";
            t.press(k);
            // Counted after the key, so the state at start-up does not count as reached by itself.
            ++seen[static_cast<std::size_t>(modeOf(*t))];
            // Browser mode covers the Name box as well, so the list needs its own count to show
            // that the slot checks were really used.
            if (t->focus.handler == fileListKeys) ++seenList;
            std::string fault;
            switch (modeOf(*t)) {
                case Mode::editing:
                    fault = checkEditingState(*t);
                    break;
                case Mode::menu:
                    fault = checkMenuState(*t);
                    break;
                case Mode::browser:
                    fault = checkBrowserState(*t);
                    break;
                case Mode::failureBox:
                    // While the failure box stands, its own save area is the one in use; the help
                    // panel and the read box must have given their cells back.
                    if (!t->areas.writeBox.holding || t->areas.help.holding || t->areas.readBox.holding)
                        fault = "failure box areas";
                    break;
                default:
                    break;
            }
            ASSERT_EQ(fault, "") << "seed " << seed << " step " << step << " keys " << trail << "\n"
                                 << t.screenText();
        }
    }
    // The walks reach every state they check.
    EXPECT_GT(seen[static_cast<int>(Mode::menu)], 0);
    // Without these counts a change that kept the walk from opening a window would let its check
    // pass unused.
    EXPECT_GT(seen[static_cast<int>(Mode::browser)], 0);
    EXPECT_GT(seen[static_cast<int>(Mode::failureBox)], 0);
    EXPECT_GT(seenList, 0);
}

}  // namespace
