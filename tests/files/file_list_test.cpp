/*
 * Fills a scratch folder with files and folders, runs listDirectory on it and checks the entry
 * table, the counts, the drawn rows and the cut flag. The numbers in the cases all follow from one
 * budget of 5461 results shared by two searches: the first passes over everything in the folder
 * and yields the directories, the second finds title files with what is left. The entry table
 * holds the same number. File names are relative to the current directory, which the fixture's app
 * places in its scratch folder.
 */
#include "files/file_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "files/browser_test_app.h"

namespace {

// An entry is a fixed slot of kEntryBytes, and its name has a terminator only when it is shorter
// than 12 bytes. The limit in strnlen keeps a full name from running on into the bytes behind it.
std::string entryName(const App& app, int i) {
    const auto* e = &app.browser.names[static_cast<std::size_t>(i) * BrowserState::kEntryBytes];
    return std::string(reinterpret_cast<const char*>(e), strnlen(reinterpret_cast<const char*>(e), 12));
}

struct FileList : ::testing::Test {
    BrowserTestApp b;
    App& app() { return *b.t; }
};

TEST_F(FileList, IsFileNameCharRefusesControlCodesBlankBangAndElevenMarks) {
    const std::string refusedMarks = "*+,/:;<=>?|";
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        // Below 0x22 lie the control codes, the blank (0x20) and the bang (0x21); the double
        // quote, 0x22 itself, is accepted. Codes from 0x80 up match none of the marks, so they are
        // expected to pass as well.
        const bool refused = c < 0x22 || refusedMarks.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(isFileNameChar(static_cast<std::uint8_t>(c)), !refused);
    }
}

TEST_F(FileList, NamesAreCopiedUpToTheirFirstRefusedCharacter) {
    ScratchFolder::writeFile("a b.txt", "");
    ScratchFolder::writeFile("!x.txt", "");
    ScratchFolder::writeFile("x+y.txt", "");
    ScratchFolder::makeDirectory("ABCDEFGHIJKL");
    listDirectory(app());
    // The six are ".", "..", the folder and three files. Directories come first, then the files by
    // character code and not by creation: "!" (0x21), "a", "x".
    ASSERT_EQ(app().browser.entryCount, 6);
    EXPECT_EQ(app().browser.directoryCount, 3);
    EXPECT_EQ(entryName(app(), 2), "ABCDEFGHIJKL");  // twelve characters, no terminator
    EXPECT_EQ(entryName(app(), 3), "");              // "!x.txt": counted, shown empty
    EXPECT_EQ(entryName(app(), 4), "a");
    EXPECT_EQ(entryName(app(), 5), "x");
    // Entry 0 is on row 7, so entry 2 is on row 9. Brackets enclose a directory's name; a file has
    // blanks in those two columns.
    EXPECT_EQ(b.t.rowText(9, 31, 14), "[ABCDEFGHIJKL]");
    EXPECT_EQ(b.t.rowText(10, 31, 14), std::string(14, ' '));
    EXPECT_EQ(b.t.rowText(11, 31, 14), " a            ");
}

TEST_F(FileList, FirstSearchUsesTheBudgetForFilesItPassesOver) {
    const struct {
        const char* label;
        int fillers;  // ordinary files that are no title files
        int entries;
        bool cut;  // A.TXT is left out, and the list's foot says so
    } cases[] = {
        // ".", "..", the fillers and A.TXT itself are all results of the first search.
        {"one unit left for the second search", 5457, 3, false},
        {"the first search alone reaches the budget", 5458, 2, true},
    };
    ScratchFolder::writeFile("A.TXT", "");
    // The count carries over, so the second case adds just f05457. First case: 2 + 5457 + 1 = 5460
    // results, one unit left, and A.TXT becomes the third entry. Second case: 5461 results,
    // nothing left, and A.TXT is missing.
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (; made < c.fillers; ++made) {
            char name[16];
            std::snprintf(name, sizeof name, "f%05d", made);
            ScratchFolder::writeFile(name, "");
        }
        listDirectory(app());
        EXPECT_EQ(app().browser.entryCount, c.entries);
        EXPECT_EQ(app().browser.directoryCount, 2);
        EXPECT_EQ(app().browser.listCut, c.cut);
    }
}

TEST_F(FileList, TheFootOfTheListSaysWhenTheBudgetLeftOutWhatItWouldShow) {
    const std::string picture = cp437Text<46>("└───── ▓░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ ─────┘");
    const std::string cut = cp437Text<46>("└───────── List cut: too many names ─────────┘");
    auto make = [](const char* format, int from, int to, bool directory) {
        for (int i = from; i < to; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, format, i);
            if (directory)
                ScratchFolder::makeDirectory(name);
            else
                ScratchFolder::writeFile(name, "");
        }
    };
    const struct {
        const char* label;
        // These lambdas capture nothing, which lets them convert to a plain function pointer; make
        // therefore has to come in as an argument.
        void (*add)(decltype(make)&);
        bool cut;
    } cases[] = {
        {"a few entries", [](decltype(make)& m) { m("d%d", 0, 3, true); }, false},
        // ".", "..", 3 folders and 5456 other files: the budget, exactly.
        {"the budget used up by files it would not list",
         [](decltype(make)& m) { m("f%05d", 0, 5456, false); }, false},
        {"more such files", [](decltype(make)& m) { m("f%05d", 5456, 5470, false); }, false},
        {"a title file among them", [](decltype(make)& m) { m("t%d.TXT", 0, 1, false); }, true},
        // Folders come first: one more is listed, and the budget still only leaves out files.
        {"a folder instead of the title file",
         [](decltype(make)& m) {
             std::remove("t0.TXT");
             m("z%d", 0, 1, true);
         },
         false},
    };
    // The folder keeps what earlier rows added, so the rows depend on their order. The first
    // search meets 5, 5461, 5475, 5476 and 5476 results in turn. The last row also shows that a
    // new listing clears the flag set by the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.add(make);
        listDirectory(app());
        EXPECT_EQ(app().browser.listCut, c.cut);
        EXPECT_EQ(b.t.rowText(17, 30, 46), c.cut ? cut : picture);
    }
}

TEST_F(FileList, TheSecondSearchCutByTheBudgetIsCut) {
    // ".", ".." and 3000 title files: 3002 results of the first search, 2459 left for the
    // second, which finds 3000.
    for (int i = 0; i < 3000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "T%04d.TXT", i);
        ScratchFolder::writeFile(name, "");
    }
    listDirectory(app());
    // 541 of the 3000 title files are left out.
    EXPECT_EQ(app().browser.entryCount, 2 + 2459);
    EXPECT_TRUE(app().browser.listCut);
}

TEST_F(FileList, MoreDirectoriesThanTheListHoldsFillItExactly) {
    for (int i = 0; i < 5470; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "d%05d", i);
        ScratchFolder::makeDirectory(name);
    }
    ScratchFolder::writeFile("A.TXT", "");
    listDirectory(app());
    EXPECT_EQ(app().browser.entryCount, BrowserState::kMaxEntries);
    EXPECT_EQ(app().browser.directoryCount, BrowserState::kMaxEntries);
    // The last index is 5460, and "." and ".." take the first two places, so it holds folder
    // number 5458. Eleven folders and A.TXT find no room.
    EXPECT_EQ(entryName(app(), BrowserState::kMaxEntries - 1), "d05458");
    EXPECT_TRUE(app().browser.listCut);
}

}  // namespace
