#include "files/file_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "files/browser_test_app.h"
#include "files/title_file.h"

namespace {

std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// GoogleTest builds a new fixture for each test, so tests share no app and no folder. Loops inside
// a test do reuse the app: a case has to close the browser before the next one opens it, or the
// screen recorded as "before opening" would hold the old window.
struct FileBrowser : ::testing::Test {
    BrowserTestApp b;
    App& app() { return *b.t; }

    // Returns the eight cells with their trailing blanks, so expected values have to be padded to
    // eight characters.
    std::string nameBox() const { return b.t.rowText(4, 31, 8); }
    std::string windowRow(int row) const { return b.t.rowText(row, 30, 46); }

    /// 29 title files after "." and "..": 31 entries, one more than the list box shows.
    void makeThirtyOneEntries() {
        // The two-digit numbers make name order and number order agree, so file number i is entry
        // i + 1: F01.TXT is entry 2 and F29.TXT is entry 30, the last.
        for (int i = 1; i <= 29; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.TXT", i);
            ScratchFolder::writeFile(name, "x\r\n");
        }
    }

    /// The attributes of the ten list rows, cells 31..74: the named slot's 12 name cells
    /// with entry 18, all else entry 17.
    void expectOnlyHighlighted(int row, int column) {
        const char off = static_cast<char>(app().screen.attr(kAttrMenuText));
        const char on = static_cast<char>(app().screen.attr(kAttrMenuHighlight));
        for (int r = 0; r < 10; ++r) {
            std::string expected(44, off);
            // Slots start 15 cells apart, and the name begins one cell in, after the bracket. For
            // column 2 that is 1 + 30 = 31 within the string, screen columns 62 to 73. Brackets
            // stay unlit. A row that matches none of the ten, such as -1, demands a list with no
            // highlight at all.
            if (r == row) expected.replace(static_cast<std::size_t>(1 + 15 * column), 12, 12, on);
            EXPECT_EQ(b.t.rowAttrs(7 + r, 31, 44), expected) << "list row " << r;
        }
    }
};

// The files are made out of order and with mixed case on purpose: directories must come first,
// names sorted, and both .TXT and .txt count as title files, while notes.doc is left out.
TEST_F(FileBrowser, OpensWithItsWindowTheListAndTheNameBoxCursor) {
    ScratchFolder::makeDirectory("sub");
    ScratchFolder::makeDirectory("thirteen_char");  // 13 characters: not listed
    ScratchFolder::writeFile("b.txt", "");
    ScratchFolder::writeFile("A.TXT", "");
    ScratchFolder::writeFile("notes.doc", "");
    b.open(TitleFileAction::load);

    const std::vector<std::string> expected{
        "┌─ Name ─┐",
        "│        │",
        "└────────┘",
        "┌────────────────────────────────────────────┐",
        "│[.           ]                              │",
        "│[..          ]                              │",
        "│[sub         ]                              │",
        "│ A.TXT                                      │",
        "│ b.txt                                      │",
        "│                                            │",
        "│                                            │",
        "│                                            │",
        "│                                            │",
        "│                                            │",
        "└───── ▓░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ ─────┘",
    };
    // The literals are UTF-8, where a frame character takes several bytes, while the screen holds
    // one CP437 byte per cell; without the conversion the two could not be compared. The first
    // string belongs to screen row 3, the last to row 17.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(windowRow(3 + static_cast<int>(i)), cp437Text<46>(expected[i])) << "window row " << i;

    const char text = static_cast<char>(app().screen.attr(kAttrMenuText));
    const char high = static_cast<char>(app().screen.attr(kAttrMenuHighlight));
    const char shadow = static_cast<char>(app().screen.attr(kAttrMenuShadow));
    // Reads 47 cells from column 30: 1 + 8 + 37 = 46 belong to the window, which keeps its colour
    // to the right of the small Name box, and the last one, column 76, is the shadow beside it.
    EXPECT_EQ(b.t.rowAttrs(4, 30, 47),
              std::string(1, text) + std::string(8, high) + std::string(37, text) + shadow);
    // Five entries: ".", "..", "sub", A.TXT and b.txt. The directory count includes the two dot
    // entries.
    EXPECT_EQ(app().browser.entryCount, 5);
    EXPECT_EQ(app().browser.directoryCount, 3);
    EXPECT_TRUE(b.t.terminal.cursorVisible);
    EXPECT_EQ(b.t.terminal.cursorRow, 4);
    EXPECT_EQ(b.t.terminal.cursorCol, 31);
    EXPECT_EQ(app().focus.handler, nameBoxKeys);
}

TEST_F(FileBrowser, EscClosesBackToTheFileMenuWithTheScreenAsItWas) {
    b.open(TitleFileAction::save);
    b.t.type("AB");
    b.t.press(kKeyEsc);
    EXPECT_TRUE(b.backAtFileMenu());

    // This time Tab comes first, so Esc reaches the list's handler instead of the Name box's; both
    // ways out must restore the same screen and hide the cursor.
    b.open(TitleFileAction::save);
    b.t.press({kKeyTab, kKeyEsc});
    EXPECT_TRUE(b.backAtFileMenu());
}

TEST_F(FileBrowser, NameBoxTakesAndEditsCharacters) {
    struct Case {
        const char* label;
        const char* typed;
        // Keys pressed after the typed text. Codes that plain text cannot carry go here, such as
        // 0, which would end the C string.
        std::vector<Key> then;
        std::string box;
        // Index of the cursor's cell, 0 to 7, shown at screen column 31 + position. A full box has
        // no ninth cell to move to, so the cursor stays at 7 and a further character overwrites
        // the eighth.
        int position;
    };
    // Typed text leaves the cursor after its last character. For "ABCD" that is 4; two Lefts make
    // it 2, so "x" replaces the C and moves on to 3, Delete there removes the C, and Backspace
    // removes the B and ends at 1. Space is a command that empties the box, not a character.
    const Case cases[] = {
        {"refuses the full stop and the exclamation mark", ".!", {}, blanks(8), 0},
        {"refuses * + , / : ; < = > ? |", "*+,/:;<=>?|", {}, blanks(8), 0},
        {"refuses control codes", "", {makeKey(0, 0x01), makeKey(0, 0x1F), makeKey(0, 0)}, blanks(8), 0},
        {"takes a double quote", "\"", {}, "\"" + blanks(7), 1},
        {"takes codes from 0x80 up", "", {makeKey(0, 0x80), makeKey(0, 0xFF)}, "\x80\xFF" + blanks(6), 2},
        {"eight characters leave the cursor on the eighth", "ABCDEFGH", {}, "ABCDEFGH", 7},
        {"a ninth character replaces the eighth", "ABCDEFGHI", {}, "ABCDEFGI", 7},
        {"typing over a character replaces it", "ABCD", {kKeyLeft, kKeyLeft, asciiKey('x')}, "ABxD    ", 3},
        {"Right stops at the first blank",
         "AB",
         {kKeyLeft, kKeyLeft, kKeyRight, kKeyRight, kKeyRight},
         "AB      ",
         2},
        {"Left stops at the first cell", "A", {kKeyLeft, kKeyLeft}, "A       ", 0},
        {"Backspace removes the character before the cursor",
         "ABCD",
         {kKeyLeft, kKeyLeft, kKeyBackspace},
         "ACD     ",
         1},
        {"Backspace in the first cell does nothing",
         "AB",
         {kKeyLeft, kKeyLeft, kKeyBackspace},
         "AB      ",
         0},
        {"Delete removes the character under the cursor",
         "ABCD",
         {kKeyLeft, kKeyLeft, kKeyDel},
         "ABD     ",
         2},
        {"Delete in the last cell blanks only that cell", "ABCDEFGH", {kKeyDel}, "ABCDEFG ", 7},
        {"Space empties the box", "ABC", {kKeySpace}, blanks(8), 0},
        {"keys of no use do nothing", "AB", {kKeyUp, kKeyDown, kKeyF1, kKeyAltF}, "AB      ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Opening again must start with an empty box and position 0; letters left from the case
        // before would spoil the expected text.
        b.open(TitleFileAction::load);
        b.t.type(c.typed);
        for (Key k : c.then) b.t.press(k);
        EXPECT_EQ(nameBox(), c.box);
        EXPECT_EQ(app().browser.namePosition, c.position);
        EXPECT_TRUE(b.t.terminal.cursorVisible);
        EXPECT_EQ(b.t.terminal.cursorCol, 31 + c.position);
        EXPECT_EQ(app().focus.handler, nameBoxKeys);
        b.t.press(kKeyEsc);
    }
}

TEST_F(FileBrowser, EnterMakesATitleFileNameOfTheTypedLetters) {
    b.open(TitleFileAction::save);
    b.t.press(kKeyEnter);  // an empty Name box names nothing
    EXPECT_EQ(app().focus.handler, nameBoxKeys);
    b.t.type("TITLE");
    b.t.press(kKeyEnter);
    // The listing holds this one name, so the earlier Enter on the empty box created no file, and
    // the browser added the .TXT ending itself.
    EXPECT_EQ(ScratchFolder::listNames(), "TITLE.TXT");
    EXPECT_TRUE(b.backAtFileMenu());
}

TEST_F(FileBrowser, ListScrollsAsTheKeysSay) {
    makeThirtyOneEntries();
    struct Case {
        std::string label;
        std::vector<Key> keys;
        // Where the highlight must end. The highlighted entry is top + row + 10 * column: top 10,
        // row 0, column 2 is entry 30, the last of the 31.
        int top, row, column;
    };
    // Two cases use Right, Right, Down, Right to get a top below 10. The first three keys reach
    // entry 21; one column further would be entry 31, which does not exist, so the list moves to
    // its end: top 1, row 1, column 2. From there Left at column 0 cannot go back a full ten and
    // stops at top 0.
    std::vector<Case> cases{
        {"Right from row 0 of column 2 scrolls by a column, since entry 30 exists",
         {kKeyRight, kKeyRight, kKeyRight},
         10,
         0,
         2},
        {"Right with no entry to the right and the end in view does nothing",
         {kKeyRight, kKeyRight, kKeyRight, kKeyRight},
         10,
         0,
         2},
        {"Down from the last row of the last column scrolls by one entry",
         {kKeyRight, kKeyRight, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown,
          kKeyDown, kKeyDown, kKeyDown},
         1,
         9,
         2},
        {"Down past the last entry does nothing",
         {kKeyRight, kKeyRight, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown,
          kKeyDown, kKeyDown, kKeyDown, kKeyDown},
         1,
         9,
         2},
        {"Down from row 9 of column 0 goes to row 0 of column 1",
         {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown},
         0,
         0,
         1},
        {"Up from row 0 of column 1 goes to row 9 of column 0", {kKeyRight, kKeyUp}, 0, 9, 0},
        {"Left from column 0 goes back by a column",
         {kKeyRight, kKeyRight, kKeyRight, kKeyLeft, kKeyLeft, kKeyLeft},
         0,
         0,
         0},
        {"Left from column 0 with the top below 10 goes back to the start",
         {kKeyRight, kKeyRight, kKeyDown, kKeyRight, kKeyLeft, kKeyLeft, kKeyLeft},
         0,
         1,
         0},
        {"Up from the first slot goes back by one entry",
         {kKeyRight, kKeyRight, kKeyDown, kKeyRight, kKeyLeft, kKeyLeft, kKeyUp, kKeyUp},
         0,
         0,
         0},
        {"Left and Up at the very start do nothing", {kKeyLeft, kKeyUp}, 0, 0, 0},
        {"Tab twice shows the list from its first entry again",
         {kKeyRight, kKeyRight, kKeyRight, kKeyTab, kKeyTab},
         0,
         0,
         0},
    };
    // A full column further would be entry 30 + r, past the end for each of these rows, so the top
    // becomes 31 - 30 = 1 instead of 10. In row 3 the highlight keeps its slot but passes from
    // entry 23 to entry 24.
    for (int r = 1; r <= 9; ++r) {
        Case c{"Right from column 2 in row " + std::to_string(r) + " scrolls to the end", {}, 1, r, 2};
        for (int i = 0; i < r; ++i) c.keys.push_back(kKeyDown);
        c.keys.insert(c.keys.end(), {kKeyRight, kKeyRight, kKeyRight});
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        b.open(TitleFileAction::load);
        // The keyboard starts at the Name box; this Tab hands it to the list, with the highlight
        // on entry 0.
        b.t.press(kKeyTab);
        for (Key k : c.keys) b.t.press(k);
        const BrowserState& s = app().browser;
        EXPECT_EQ(s.entryCount, 31);
        EXPECT_EQ(s.topEntry, c.top);
        EXPECT_EQ(s.slotRow, c.row);
        EXPECT_EQ(s.slotColumn, c.column);
        // The state above may be right while the cells are stale, so the attributes on the screen
        // are checked too, including that the slot left behind is no longer lit.
        expectOnlyHighlighted(c.row, c.column);
        // The first slot shows the top entry: "." is entry 0, ".." 1, F01.TXT entry 2.
        const std::string first = c.top == 0 ? "[.           ]" : c.top == 1 ? "[..          ]" : "";
        // Cases that end at top 10 are not checked here; their first slot would show F09.TXT.
        if (!first.empty()) {
            EXPECT_EQ(b.t.rowText(7, 31, 14), first);
        }
        b.t.press(kKeyEsc);
    }
}

TEST_F(FileBrowser, PageKeysScrollByAColumnAndHomeAndEndGoToTheEnds) {
    // 2 + 63 entries: the list is in view from top entries 0, 10, ... 30 and 35 at its end.
    for (int i = 1; i <= 63; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "G%02d.TXT", i);
        ScratchFolder::writeFile(name, "x\r\n");
    }
    struct Case {
        const char* label;
        std::vector<Key> keys;
        int top, row, column;
    };
    // PgDn moves by ten as long as the last entry, 64, is out of view, so it passes 30 and stops
    // at 40, beyond the 65 - 30 = 35 that End uses. At top 40 the slots hold entries 40 to 64; row
    // 6 of column 2 would be entry 66, so the highlight falls back to entry 64, row 4 of column 2.
    // PgUp after End goes 35, 25, 15, 5 and then 0.
    const std::vector<Case> cases{
        {"PgDn scrolls by a column, the highlight stays on its slot", {kKeyDown, kKeyPgDn}, 10, 1, 0},
        {"PgDn four times: the last entry comes into view",
         {kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn},
         40,
         0,
         0},
        {"PgDn with the last entry in view does nothing",
         {kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn},
         40,
         0,
         0},
        {"PgDn onto an empty slot goes to the last entry",
         {kKeyRight, kKeyRight, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyPgDn,
          kKeyPgDn, kKeyPgDn, kKeyPgDn},
         40,
         4,
         2},
        {"PgUp scrolls back by a column", {kKeyPgDn, kKeyPgDn, kKeyDown, kKeyPgUp}, 10, 1, 0},
        {"PgUp from a top below 10 goes to the start",
         {kKeyEnd, kKeyPgUp, kKeyPgUp, kKeyPgUp, kKeyPgUp},
         0,
         9,
         2},
        {"PgUp at the start does nothing", {kKeyDown, kKeyPgUp}, 0, 1, 0},
        {"End: the last entry, in the last slot", {kKeyEnd}, 35, 9, 2},
        {"Home: the first entry", {kKeyEnd, kKeyDown, kKeyHome}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        b.open(TitleFileAction::load);
        b.t.press(kKeyTab);
        for (Key k : c.keys) b.t.press(k);
        const BrowserState& s = app().browser;
        // The expected positions are worked out for 65 entries and mean nothing for another count,
        // so a mismatch ends the test here.
        ASSERT_EQ(s.entryCount, 65);
        EXPECT_EQ(s.topEntry, c.top);
        EXPECT_EQ(s.slotRow, c.row);
        EXPECT_EQ(s.slotColumn, c.column);
        expectOnlyHighlighted(c.row, c.column);
        b.t.press(kKeyEsc);
    }
}

TEST_F(FileBrowser, EndOnAShortListHighlightsItsLastEntry) {
    makeThirtyOneEntries();
    ScratchFolder::makeDirectory("sub");
    b.open(TitleFileAction::load);
    b.t.press({kKeyTab, kKeyEnd});
    // "sub" makes 32 entries, and 32 - 30 = 2 puts the last one in the last slot.
    EXPECT_EQ(app().browser.topEntry, 2);
    expectOnlyHighlighted(9, 2);
    b.t.press(kKeyEsc);

    // Removes the title files so that three entries are left, far fewer than the slots; End must
    // then stop at the last entry, not at the last slot.
    for (int i = 1; i <= 29; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.TXT", i);
        ASSERT_EQ(std::remove(name), 0);
    }
    b.open(TitleFileAction::load);
    b.t.press({kKeyTab, kKeyEnd});  // ".", "..", "sub"
    EXPECT_EQ(app().browser.topEntry, 0);
    expectOnlyHighlighted(2, 0);
    // The last entry is already in view, so PgDn leaves the highlight on the first entry.
    b.t.press({kKeyHome, kKeyPgDn});
    expectOnlyHighlighted(0, 0);
}

TEST_F(FileBrowser, TheNameBoxTakesNoneOfTheListsPageKeys) {
    makeThirtyOneEntries();
    b.open(TitleFileAction::load);
    b.t.type("AB");
    // Taken with two letters typed, so the cursor stands where a Home taken as a cursor key would
    // move it.
    const auto before = app().screen.text.bytes;
    b.t.press({kKeyPgDn, kKeyPgUp, kKeyHome, kKeyEnd});
    EXPECT_EQ(app().screen.text.bytes, before);
    EXPECT_EQ(app().browser.namePosition, 2);
}

TEST_F(FileBrowser, ListScrolledByAColumnShowsItsLastEntriesAndBlanksAfterThem) {
    makeThirtyOneEntries();
    b.open(TitleFileAction::load);
    b.t.press({kKeyTab, kKeyRight, kKeyRight, kKeyRight});
    // With top 10 the first row shows entries 10, 20 and 30. In the second row the third slot
    // would be entry 31; before the scroll it showed F20.TXT, so the blanks also prove that the
    // old name was wiped.
    EXPECT_EQ(b.t.rowText(7, 31, 44), " F09.TXT        F19.TXT        F29.TXT      ");
    EXPECT_EQ(b.t.rowText(8, 31, 44), " F10.TXT        F20.TXT                     ");
}

TEST_F(FileBrowser, TabGoesToTheListAndBackToTheNameBox) {
    b.open(TitleFileAction::load);
    b.t.type("AB");
    b.t.press(kKeyTab);
    const char text = static_cast<char>(app().screen.attr(kAttrMenuText));
    const char high = static_cast<char>(app().screen.attr(kAttrMenuHighlight));
    EXPECT_EQ(app().focus.handler, fileListKeys);
    EXPECT_FALSE(b.t.terminal.cursorVisible);
    EXPECT_EQ(b.t.rowAttrs(4, 31, 8), std::string(8, text));
    expectOnlyHighlighted(0, 0);

    b.t.press({kKeyDown, kKeyTab});
    EXPECT_EQ(app().focus.handler, nameBoxKeys);
    EXPECT_TRUE(b.t.terminal.cursorVisible);
    // Column 31 + 2: the position after "AB" outlasts the visit to the list, so typing goes on
    // where it stopped.
    EXPECT_EQ(b.t.terminal.cursorCol, 33);
    EXPECT_EQ(b.t.rowAttrs(4, 31, 8), std::string(8, high));
    // Row -1 matches no list row: the highlight on the second entry must be gone once the Name box
    // has the keyboard.
    expectOnlyHighlighted(-1, 0);
    EXPECT_EQ(nameBox(), "AB      ");
}

TEST_F(FileBrowser, EmptyListLeavesOnlyTheNameBox) {
    // A current directory that has been removed lists nothing, not even "." and "..".
    ScratchFolder::makeDirectory("gone");
    // The process has to be inside the folder before it is removed. The removal then needs the
    // full path, since "gone" alone would be looked up inside the folder itself.
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir((b.folder.path() + "/gone").c_str()), 0);
    b.open(TitleFileAction::load);
    EXPECT_EQ(app().browser.entryCount, 0);
    // With no entry to highlight, Tab must leave the keyboard and the cursor in the Name box.
    b.t.press(kKeyTab);
    EXPECT_EQ(app().focus.handler, nameBoxKeys);
    EXPECT_TRUE(b.t.terminal.cursorVisible);
}

TEST_F(FileBrowser, EntersATwelveCharacterDirectoryAndGoesUpWithDotDot) {
    ScratchFolder::makeDirectory("ABCDEFGHIJKL");
    ScratchFolder::writeFile("ABCDEFGHIJKL/inner.txt", "");
    b.open(TitleFileAction::load);
    b.t.press({kKeyTab, kKeyDown, kKeyDown});
    // Twelve characters fill the slot's name cells exactly, the longest name that is listed.
    EXPECT_EQ(b.t.rowText(9, 31, 14), "[ABCDEFGHIJKL]");
    b.t.press(kKeyEnter);
    EXPECT_EQ(ScratchFolder::currentDirectory(), b.folder.path() + "/ABCDEFGHIJKL");
    EXPECT_EQ(b.t.rowText(7, 31, 14), "[.           ]");
    EXPECT_EQ(b.t.rowText(8, 31, 14), "[..          ]");
    EXPECT_EQ(b.t.rowText(9, 31, 14), " inner.txt    ");
    EXPECT_EQ(app().browser.topEntry, 0);
    expectOnlyHighlighted(0, 0);

    // The new listing starts with the highlight on ".", so a single Down reaches "..".
    b.t.press({kKeyDown, kKeyEnter});
    EXPECT_EQ(ScratchFolder::currentDirectory(), b.folder.path());
    EXPECT_EQ(b.t.rowText(9, 31, 14), "[ABCDEFGHIJKL]");
    expectOnlyHighlighted(0, 0);
    EXPECT_EQ(app().focus.handler, fileListKeys);
}

TEST_F(FileBrowser, RefusedChangeOfDirectoryLeavesTheListAsItWas) {
    ScratchFolder::makeDirectory("later");
    b.open(TitleFileAction::load);
    b.t.press({kKeyTab, kKeyDown, kKeyDown});
    // Removed after the list was read, so the entry is still shown but changing to it fails.
    ASSERT_EQ(rmdir("later"), 0);
    const auto before = app().screen.text.bytes;
    b.t.press(kKeyEnter);
    // The failed change must neither read the list again nor draw a message.
    EXPECT_EQ(app().screen.text.bytes, before);
    EXPECT_EQ(ScratchFolder::currentDirectory(), b.folder.path());
    EXPECT_EQ(app().browser.slotRow, 2);
}

TEST_F(FileBrowser, EnterOnAListedFileLoadsItUnderItsOwnName) {
    ScratchFolder::writeFile("hello.txt", "Hello\r\n");
    ScratchFolder::writeFile("HELLO.TXT.bak", "");  // no TXT file: not listed
    b.open(TitleFileAction::load);
    // Two Downs pass "." and ".." to the first title file. The lower-case name has to be used as
    // it is on disk, since a case-sensitive file system has no HELLO.TXT here.
    b.t.press({kKeyTab, kKeyDown, kKeyDown, kKeyEnter});
    // The five letters are padded with blanks to the title's fixed 14 characters, and the line end
    // is not taken in.
    EXPECT_EQ(b.title(), "Hello         ");
    EXPECT_TRUE(b.backAtFileMenu());
}

TEST_F(FileBrowser, ChangeOfDirectoryStaysAfterClosing) {
    ScratchFolder::makeDirectory("keep");
    b.open(TitleFileAction::load);
    b.t.press({kKeyTab, kKeyDown, kKeyDown, kKeyEnter, kKeyEsc});
    EXPECT_EQ(ScratchFolder::currentDirectory(), b.folder.path() + "/keep");
    // A new opening works in the folder entered before, because closing does not go back to the
    // old current directory.
    b.typeName(TitleFileAction::save, "T");
    EXPECT_EQ(ScratchFolder::listNames(b.folder.path() + "/keep"), "T.TXT");
}

// A listed name is cut at its first character that a file name cannot hold; what is left
// names another file or folder, if any, and the browser must not take that one instead.
TEST_F(FileBrowser, AnEntryCutAtARefusedCharacterIsNeverTakenForTheNameLeft) {
    struct Case {
        const char* what;
        TitleFileAction action;
    };
    for (const Case& c : {Case{"save", TitleFileAction::save}, Case{"load", TitleFileAction::load}}) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each pass, so that load starts from unchanged files whatever
        // save did.
        ScratchFolder scratch;
        ScratchFolder::writeFile("a", "precious\n");
        ScratchFolder::writeFile("a+b.TXT", "OLD TITLE     \r\n\x1a");
        ScratchFolder::writeFile("my note.txt", "NOTE\r\n");
        ScratchFolder::writeFile("my", "also precious\n");
        // Differs from the text in all four files, so a load from any of them would show in the
        // title check below, as a wrong save would show in the files.
        b.setTitle("NEW TITLE     ");
        b.t->focus.handler = fileMenuStandIn;
        b.open(c.action);
        b.t.press({kKeyTab, kKeyDown, kKeyDown});
        // This row is a+b.TXT cut at the plus sign. The file "a" has no TXT ending and is not
        // listed, yet it is what the shortened name would open or overwrite.
        ASSERT_EQ(b.t.rowText(9, 31, 14), " a            ");
        b.t.press(kKeyEnter);
        EXPECT_EQ(app().focus.handler, unworkableBoxKeys) << "no box for a+b.TXT";
        b.t.press(kKeyEnter);  // any key: the box goes, and the browser with it
        EXPECT_TRUE(b.backAtFileMenu());

        b.open(c.action);
        b.t.press({kKeyTab, kKeyDown, kKeyDown, kKeyDown});
        ASSERT_EQ(b.t.rowText(10, 31, 14), " my           ");
        b.t.press(kKeyEnter);
        EXPECT_EQ(app().focus.handler, unworkableBoxKeys) << "no box for my note.txt";
        b.t.press(kKeyEsc);

        EXPECT_EQ(ScratchFolder::readFile("a"), "precious\n");
        EXPECT_EQ(ScratchFolder::readFile("my"), "also precious\n");
        EXPECT_EQ(ScratchFolder::readFile("a+b.TXT"), "OLD TITLE     \r\n\x1a");
        EXPECT_EQ(b.title(), "NEW TITLE     ");
    }
}

TEST_F(FileBrowser, AFolderCutAtARefusedCharacterIsNotEntered) {
    ScratchFolder::makeDirectory("x");
    ScratchFolder::makeDirectory("x,y");
    b.open(TitleFileAction::load);
    b.t.press({kKeyTab, kKeyDown, kKeyDown});
    ASSERT_EQ(b.t.rowText(9, 31, 14), "[x           ]");
    b.t.press(kKeyDown);
    // Both folders look the same on the screen; name order puts "x" first, so this second row is
    // "x,y".
    ASSERT_EQ(b.t.rowText(10, 31, 14), "[x           ]");
    const auto before = app().screen.text.bytes;
    b.t.press(kKeyEnter);
    // Had the shortened name been used, the current directory would now be "x". Unlike a cut file
    // name, a cut folder name brings up no box: the screen and the keyboard's owner stay as they
    // were.
    EXPECT_EQ(ScratchFolder::currentDirectory(), b.folder.path());
    EXPECT_EQ(app().screen.text.bytes, before);
    EXPECT_EQ(app().focus.handler, fileListKeys);
}

}  // namespace
