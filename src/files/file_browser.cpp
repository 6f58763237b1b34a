/*
 * Runs the file browser: a Name box for typing and a list to pick from, each with its own key
 * handler. openFileBrowser saves the cells under the window, draws it and hands the keys to
 * nameBoxKeys; Tab switches between the two handlers, and Esc in either closes the window and
 * gives the keys back to the earlier handler. Typed and picked file names are both read from the
 * screen cells and end in chooseFile. The selected entry is not stored but worked out from
 * topEntry and the highlighted slot.
 */
#include "files/file_browser.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "files/browser_layout.h"
#include "files/file_list.h"
#include "files/title_file.h"
#include "platform/file_system.h"
#include "platform/terminal.h"
#include "screen/popup_windows.h"

namespace {
constexpr std::uint8_t kCharEnter = 0x0D, kCharEsc = 0x1B, kCharSpace = 0x20, kCharBackspace = 0x08,
                       kCharTab = 0x09;
constexpr int kNameLength = BrowserState::kEntryBytes;  // a chosen name: up to 12 characters

using FileName = std::array<char, kNameLength + 1>;

// ---- The Name box --------------------------------------------------------------------

Cell nameCell(int position) {
    return kNameBox + Cell{0, position};
}
std::uint8_t nameChar(const App& app, int position) {
    return app.screen.text.ch(nameCell(position));
}

void placeCursor(App& app) {
    if (app.platform.terminal)
        app.platform.terminal->setCursor(true, kNameBox.row, kNameBox.col + app.browser.namePosition);
}

void hideCursor(App& app) {
    if (app.platform.terminal) app.platform.terminal->setCursor(false, 0, 0);
}

// The cursor can't pass a blank cell, so typed names get no gaps. On the eighth cell it stays put,
// and further typing overwrites that cell.
void cursorRight(App& app) {
    int& position = app.browser.namePosition;
    if (position < kNameBoxCells - 1 && nameChar(app, position) != ' ') ++position;
    placeCursor(app);
}

// The cells after the position move one to the left; the last cell becomes blank.
void removeNameChar(App& app, int position) {
    TextScreen& t = app.screen.text;
    for (int i = position; i < kNameBoxCells - 1; ++i) t.putChar(nameCell(i), t.ch(nameCell(i + 1)));
    t.putChar(nameCell(kNameBoxCells - 1), ' ');
}

void chooseFile(App& app, const char* name) {
    if (app.browser.action == TitleFileAction::save)
        saveTitleFile(app, name);
    else
        loadTitleFile(app, name);
}

// Takes the characters up to the first blank: TEST becomes TEST.TXT. Eight characters and the
// extension make twelve, so the last element of the zero-filled array still ends the string.
void enterTypedName(App& app) {
    if (nameChar(app, 0) == ' ') return;
    FileName name{};
    int n = 0;
    while (n < kNameBoxCells && nameChar(app, n) != ' ') {
        name[static_cast<std::size_t>(n)] = static_cast<char>(nameChar(app, n));
        ++n;
    }
    for (char c : {'.', 'T', 'X', 'T'}) name[static_cast<std::size_t>(n++)] = c;
    chooseFile(app, name.data());
}

// ---- The list --------------------------------------------------------------------------

int selectedEntry(const BrowserState& b) {
    return b.topEntry + BrowserState::kSlotRows * b.slotColumn + b.slotRow;
}

void highlightSlot(App& app, bool on) {
    drawBar(app.screen, slotNameCell(app.browser.slotRow, app.browser.slotColumn), kSlotNameCells, on);
}

// The old slot must be unmarked before the fields change, because highlightSlot finds its cells
// through them.
void moveHighlight(App& app, int row, int column) {
    highlightSlot(app, false);
    app.browser.slotRow = row;
    app.browser.slotColumn = column;
    highlightSlot(app, true);
}

// The highlight stays on its screen slot while the list moves under it.
void scrollTo(App& app, int topEntry) {
    app.browser.topEntry = topEntry;
    drawFileList(app);
}

void enterList(App& app) {
    BrowserState& b = app.browser;
    b.topEntry = 0;
    b.slotRow = 0;
    b.slotColumn = 0;
    drawFileList(app);
    hideCursor(app);
    drawBar(app.screen, kNameBox, kNameBoxCells, false);
    highlightSlot(app, true);
    app.focus.handler = fileListKeys;
}

void enterNameBox(App& app) {
    highlightSlot(app, false);
    placeCursor(app);
    drawBar(app.screen, kNameBox, kNameBoxCells, true);
    app.focus.handler = nameBoxKeys;
}

// Moves one column on while an entry exists there. When less than a column is left beyond the
// view, the list scrolls just far enough to show the last entry: with 35 entries, topEntry 0 and
// slot 27 highlighted, topEntry becomes 5 and entry 32 is selected.
void listRight(App& app) {
    const BrowserState& b = app.browser;
    if (selectedEntry(b) + BrowserState::kSlotRows < b.entryCount) {
        if (b.slotColumn < BrowserState::kSlotColumns - 1)
            moveHighlight(app, b.slotRow, b.slotColumn + 1);
        else
            scrollTo(app, b.topEntry + BrowserState::kSlotRows);
        return;
    }
    constexpr int kSlots = BrowserState::kSlotRows * BrowserState::kSlotColumns;
    if (b.entryCount >= kSlots && b.entryCount - kSlots > b.topEntry) scrollTo(app, b.entryCount - kSlots);
}

// After listRight or listDown topEntry need not be a multiple of ten, so a value from 1 to 9
// scrolls to 0 instead of below it.
void listLeft(App& app) {
    const BrowserState& b = app.browser;
    if (b.slotColumn > 0)
        moveHighlight(app, b.slotRow, b.slotColumn - 1);
    else if (b.topEntry >= BrowserState::kSlotRows)
        scrollTo(app, b.topEntry - BrowserState::kSlotRows);
    else if (b.topEntry > 0)
        scrollTo(app, 0);
}

void listDown(App& app) {
    const BrowserState& b = app.browser;
    // The slot below is the next entry, also across the foot of a column.
    if (selectedEntry(b) + 1 >= b.entryCount) return;
    // At the last slot the list moves by one entry and the highlight stays at the foot: when
    // topEntry goes from 0 to 1, slot 29 shows entry 30 instead of 29.
    if (b.slotRow < BrowserState::kSlotRows - 1)
        moveHighlight(app, b.slotRow + 1, b.slotColumn);
    else if (b.slotColumn < BrowserState::kSlotColumns - 1)
        moveHighlight(app, 0, b.slotColumn + 1);
    else
        scrollTo(app, b.topEntry + 1);
}

void listUp(App& app) {
    const BrowserState& b = app.browser;
    if (b.slotRow > 0)
        moveHighlight(app, b.slotRow - 1, b.slotColumn);
    else if (b.slotColumn > 0)
        moveHighlight(app, BrowserState::kSlotRows - 1, b.slotColumn - 1);
    else if (b.topEntry > 0)
        scrollTo(app, b.topEntry - 1);
}

// Beyond the keys of the list as it was designed: a column of ten at a time, and the ends.
constexpr int kSlots = BrowserState::kSlotRows * BrowserState::kSlotColumns;

// Puts the highlight on entry `i`, which must be in view.
void highlightEntry(App& app, int i) {
    const int slot = i - app.browser.topEntry;
    moveHighlight(app, slot % BrowserState::kSlotRows, slot / BrowserState::kSlotRows);
}

void listPageDown(App& app) {
    const BrowserState& b = app.browser;
    if (b.topEntry + kSlots >= b.entryCount) return;  // the last entry is in view
    scrollTo(app, b.topEntry + BrowserState::kSlotRows);
    // The slot may now lie past the end: with 35 entries, slot 27 and topEntry 10 point at entry
    // 37, so the highlight drops back to entry 34.
    if (selectedEntry(b) >= b.entryCount) highlightEntry(app, b.entryCount - 1);
}

void listPageUp(App& app) {
    const BrowserState& b = app.browser;
    if (b.topEntry > 0) scrollTo(app, std::max(0, b.topEntry - BrowserState::kSlotRows));
}

void listHome(App& app) {
    if (app.browser.topEntry != 0) scrollTo(app, 0);
    highlightEntry(app, 0);
}

void listEnd(App& app) {
    const BrowserState& b = app.browser;
    const int top = std::max(0, b.entryCount - kSlots);
    if (b.topEntry != top) scrollTo(app, top);
    highlightEntry(app, b.entryCount - 1);
}

// The name ends at the first blank or control code; a slot without a name makes Enter do nothing.
void enterListEntry(App& app) {
    BrowserState& b = app.browser;
    FileName name{};
    const Cell first = slotNameCell(b.slotRow, b.slotColumn);
    for (int k = 0; k < kSlotNameCells; ++k) {
        const std::uint8_t c = app.screen.text.ch(first + Cell{0, k});
        if (c <= 0x20) break;
        name[static_cast<std::size_t>(k)] = static_cast<char>(c);
    }
    if (name[0] == 0) return;
    // A cut name would load, overwrite or enter whatever bears the part that is left.
    const bool cut = b.cut[static_cast<std::size_t>(selectedEntry(b))];
    // Directories come first in the list, so an index from directoryCount up is a file.
    if (selectedEntry(b) >= b.directoryCount) {
        if (cut) return showUnworkableBox(app);
        chooseFile(app, name.data());
        return;
    }
    if (cut) return;  // as a change of directory that the system refuses
    // Unmarked while the slot fields still name the old slot; the call at the end marks the first
    // slot after a change of directory, or the old one again if the change was refused.
    highlightSlot(app, false);
    if (app.platform.files->changeDirectory(name.data(), nullptr)) {
        b.slotRow = 0;
        b.slotColumn = 0;
        listDirectory(app);
    }
    highlightSlot(app, true);
}
}  // namespace

void openFileBrowser(App& app, TitleFileAction action) {
    BrowserState& b = app.browser;
    // A second open would save the browser's own window as the background and its own handler as
    // the one to return to.
    assert(!b.open && app.platform.files);
    b.action = action;
    b.returnHandler = app.focus.handler;
    b.open = true;
    // Has to come before drawPopup, or closing would put the window back instead of what it
    // covered.
    saveArea(app.screen.text, app.areas.browser, kBrowserWindow.cover());
    drawPopup(app.screen, PopupKind::browser, kBrowserText.cells);
    listDirectory(app);
    b.namePosition = 0;
    placeCursor(app);
    app.focus.handler = nameBoxKeys;
    drawBar(app.screen, kNameBox, kNameBoxCells, true);
}

void closeFileBrowser(App& app) {
    restoreArea(app.screen.text, app.areas.browser, kBrowserWindow.cover());
    hideCursor(app);
    app.browser.open = false;
    app.focus.handler = app.browser.returnHandler;
}

void nameBoxKeys(App& app, Key key) {
    BrowserState& b = app.browser;
    switch (scanOf(key)) {
        case kScanRight:
            cursorRight(app);
            return;
        case kScanLeft:
            if (b.namePosition > 0) --b.namePosition;
            placeCursor(app);
            return;
        case kScanDel:
            removeNameChar(app, b.namePosition);
            return;
        default:
            break;
    }
    const std::uint8_t c = charOf(key);
    switch (c) {
        case kCharEnter:
            enterTypedName(app);
            return;
        case kCharEsc:
            closeFileBrowser(app);
            return;
        // Space empties the whole box, so a blank can't be typed into a name.
        case kCharSpace:
            for (int i = 0; i < kNameBoxCells; ++i) app.screen.text.putChar(nameCell(i), ' ');
            b.namePosition = 0;
            placeCursor(app);
            return;
        case kCharBackspace:
            if (b.namePosition == 0) return;
            removeNameChar(app, --b.namePosition);
            placeCursor(app);
            return;
        case kCharTab:
            if (b.entryCount > 0) enterList(app);
            return;
        default:
            break;
    }
    // The dot is refused because enterTypedName adds the extension itself. An accepted character
    // replaces the one under the cursor rather than pushing it along.
    if (!isFileNameChar(c) || c == '.') return;
    app.screen.text.putChar(nameCell(b.namePosition), c);
    cursorRight(app);
}

// Arrows are matched by scan code, the paging keys by the whole key and the rest by character;
// other keys do nothing here.
void fileListKeys(App& app, Key key) {
    switch (scanOf(key)) {
        case kScanRight:
            listRight(app);
            return;
        case kScanLeft:
            listLeft(app);
            return;
        case kScanDown:
            listDown(app);
            return;
        case kScanUp:
            listUp(app);
            return;
        default:
            break;
    }
    // The whole key: keypad digits share these scan codes.
    switch (key) {
        case kKeyPgDn:
            return listPageDown(app);
        case kKeyPgUp:
            return listPageUp(app);
        case kKeyHome:
            return listHome(app);
        case kKeyEnd:
            return listEnd(app);
        default:
            break;
    }
    switch (charOf(key)) {
        case kCharTab:
            enterNameBox(app);
            return;
        case kCharEnter:
            enterListEntry(app);
            return;
        case kCharEsc:
            closeFileBrowser(app);
            return;
        default:
            return;
    }
}
