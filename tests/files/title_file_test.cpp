/*
 * Drives saving and loading of the 14-character title through the file browser's Name box and
 * checks both the title in memory and the files on the disk. A save writes the title unchanged
 * plus three closing bytes; a load takes characters up to the first one it does not accept and
 * fills the rest with blanks. Failures of either kind end in the same warning box, with the old
 * title or the old file kept. Each test works in its own scratch folder, and a finished action
 * must lead back to the File menu.
 */
#include "files/title_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/browser_test_app.h"

namespace {

using namespace std::string_literals;

struct TitleFile : ::testing::Test {
    BrowserTestApp b;
    App& app() { return *b.t; }

    // Both conditions count: the box has the keys, and its warning line is on the screen. Row 19
    // is the third row of the box, and column 22 is the first one inside its frame.
    bool unworkableBoxShown() const {
        return b.t.app->focus.handler == unworkableBoxKeys &&
               b.t.rowText(19, 22, 36) == cp437Text<36>("Warning: This file is unworkable.");
    }
    /// The box goes with any key, and the browser with it.
    void dismissBox() {
        b.t.press(asciiKey('q'));
        EXPECT_TRUE(b.backAtFileMenu());
    }
};

TEST_F(TitleFile, SaveWritesExactlySeventeenBytes) {
    const struct {
        const char* label;
        std::string title;
    } cases[] = {
        {"a title of 14 characters", "ABCDEFGHIJKLMN"},
        {"a title that ends in blanks", "Hi            "},
        {"a blank title", "              "},
        {"a title with a tilde and codes from 0xA1 up", "~\xA1\xFE~          "},
    };
    // Each round saves under the same name, so later rounds also replace a file. Trailing blanks
    // are written out, not trimmed: "Hi" still gives 14 + 3 = 17 bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        b.setTitle(c.title);
        b.typeName(TitleFileAction::save, "TITLE");
        EXPECT_TRUE(b.backAtFileMenu());
        EXPECT_EQ(ScratchFolder::readFile("TITLE.TXT"), c.title + "\r\n\x1A");
    }
    EXPECT_EQ(ScratchFolder::listNames(), "TITLE.TXT");  // and no temporary files left over
}

TEST_F(TitleFile, SaveReplacesAnExistingFileMatchedWithoutRegardToCase) {
    // The old file is longer than the 17 new bytes, so any remainder of it would show up in the
    // comparison. Its spelling and its mode 0640 must outlast the replacement.
    ScratchFolder::writeFile("title.txt", std::string(100, 'x'));
    ASSERT_EQ(chmod("title.txt", 0640), 0);
    b.setTitle("Replaced      ");
    b.typeName(TitleFileAction::save, "TITLE");
    EXPECT_TRUE(b.backAtFileMenu());
    EXPECT_EQ(ScratchFolder::listNames(), "title.txt");
    EXPECT_EQ(ScratchFolder::readFile("title.txt"), "Replaced      \r\n\x1A");
    struct stat st;
    ASSERT_EQ(stat("title.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(TitleFile, LoadTakesTheFirstCharactersAndBlanksTheRest) {
    const struct {
        const char* label;
        std::string file;
        std::string title;
    } cases[] = {
        {"five letters and a line end", "HELLO\r\n", "HELLO         "},
        {"five letters and a bare line feed", "HELLO\n", "HELLO         "},
        {"a file of more than 14 bytes", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMN"},
        {"a file written by the save", "Title x       \r\n\x1A", "Title x       "},
        {"a tilde ends the taking", "AB~CD\r\n", "AB            "},
        {"a code from 0x7E to 0xA0 ends the taking", "A\xA1\xFE\xA0Z", "A\xA1\xFE           "},
        {"0xFF ends the taking", "AB\xFFZ", "AB            "},
        {"the end-of-file mark ends the taking", "XY\x1AZ", "XY            "},
        {"a zero byte ends the taking", "ABC\x00more"s, "ABC           "},
        {"any control code ends the taking, whatever the file is", "PK\x03\x04\x14\x00"s, "PK            "},
    };
    // The old title fills all 14 places, so blanks in the result must come from the load. For
    // "A\xA1\xFE\xA0Z", three characters are taken, 0xA0 stops the taking, and eleven blanks
    // follow; the Z behind it is not looked at.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        b.setTitle("old title here");
        ScratchFolder::writeFile("T.TXT", c.file);
        b.typeName(TitleFileAction::load, "T");
        EXPECT_EQ(b.title(), c.title);
        EXPECT_TRUE(b.backAtFileMenu());
    }
}

TEST_F(TitleFile, LoadTakingNothingLeavesTheTitleAndShowsNoBox) {
    const struct {
        const char* label;
        std::string file;
    } cases[] = {
        {"a carriage return first", "\r\nHELLO\r\n"},
        {"a tilde first", "~HELLO"},
        {"0xFF first", "\xFF\xFE"},
        {"0x7F first",
         "\x7F"
         "ELF\x02\x01\x01\x00"s},
    };
    // The first byte already ends the taking, so no character is taken and the title is not
    // blanked either. This differs from an empty file, which brings up the warning box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        b.setTitle("old title here");
        ScratchFolder::writeFile("T.TXT", c.file);
        b.typeName(TitleFileAction::load, "T");
        EXPECT_EQ(b.title(), "old title here");
        EXPECT_TRUE(b.backAtFileMenu());
    }
}

// The save writes the tilde like any other character, but the load stops at it. The round trip
// therefore loses "~day" and pads "Good" with ten blanks.
TEST_F(TitleFile, TitleWithATildeComesBackEndingBeforeIt) {
    b.setTitle("Good~day      ");
    b.typeName(TitleFileAction::save, "TILDE");
    b.setTitle("something else");
    b.typeName(TitleFileAction::load, "TILDE");
    EXPECT_EQ(b.title(), "Good          ");
}

TEST_F(TitleFile, LoadMatchesTheNameWithoutRegardToCase) {
    // Small and capital letters are mixed in the extension too, so the match has to ignore case in
    // the whole name, not just in the typed part.
    ScratchFolder::writeFile("mixed.TxT", "Mixed\r\n");
    b.typeName(TitleFileAction::load, "MIXED");
    EXPECT_EQ(b.title(), "Mixed         ");
}

// The Name box holds code page 437 (é is 0x82); the file on the disk has the UTF-8 name.
TEST_F(TitleFile, SaveAndLoadThroughANameWithALetterOutsideAscii) {
    // The title is not converted as the name is: 0xA4 stays a single byte in the file, while 0x82
    // in the name becomes a UTF-8 letter.
    b.setTitle("Ni\xA4o          ");
    b.typeName(TitleFileAction::save, "n\x82");
    EXPECT_TRUE(b.backAtFileMenu());
    EXPECT_EQ(ScratchFolder::listNames(), "né.TXT");
    EXPECT_EQ(ScratchFolder::readFile("né.TXT"), "Ni\xA4o          \r\n\x1A");

    b.setTitle("something else");
    b.typeName(TitleFileAction::load, "N\x82");
    EXPECT_EQ(b.title(), "Ni\xA4o          ");

    // The same file once more, now picked from the list, which shows the name converted back to
    // code page 437.
    b.setTitle("something else");
    b.open(TitleFileAction::load);
    EXPECT_EQ(b.t.rowText(9, 32, 12), "n\x82.TXT      ");  // after "." and ".."
    // Tab moves from the Name box to the list, and two Downs go past "." and ".." to the file.
    b.t.press({kKeyTab, kKeyDown, kKeyDown, kKeyEnter});
    EXPECT_EQ(b.title(), "Ni\xA4o          ");
    EXPECT_TRUE(b.backAtFileMenu());
}

TEST_F(TitleFile, UnworkableBoxIsDrawnOverTheBrowserAndGoesWithAnyKey) {
    b.typeName(TitleFileAction::load, "MISSING");
    const std::vector<std::string> expected{
        "╔════════════════════════════════════╗", "║************************************║",
        "║Warning: This file is unworkable.   ║", "║         any key to exit.           ║",
        "║************************************║", "╚════════════════════════════════════╝",
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(b.t.rowText(17 + static_cast<int>(i), 21, 38), cp437Text<38>(expected[i]))
            << "box row " << i;
    const char frame = static_cast<char>(app().screen.attr(kAttrBoxFrame));
    const char text = static_cast<char>(app().screen.attr(kAttrBoxText));
    const char shadow = static_cast<char>(app().screen.attr(kAttrBoxShadow));
    // The row is 39 cells wide: one frame cell, 36 text cells, one frame cell, and a shadow cell
    // just right of the 38-column box.
    EXPECT_EQ(b.t.rowAttrs(19, 21, 39), frame + std::string(36, text) + frame + shadow);
    EXPECT_EQ(app().focus.handler, unworkableBoxKeys);
    b.t.press(kKeyF1);
    EXPECT_TRUE(b.backAtFileMenu());
}

TEST_F(TitleFile, LoadOfBadInputShowsTheBoxAndChangesNothing) {
    ScratchFolder::makeDirectory("DIR.TXT");
    ScratchFolder::writeFile("EMPTY.TXT", "");
    // Opens as an ordinary file, but its first bytes cannot be read, not even by root.
    ASSERT_EQ(symlink("/proc/self/mem", "UNREAD.TXT"), 0);
    // In turn: no such file, a directory, a file of zero bytes, and one that opens but fails on
    // reading. All four must look the same to the user.
    const char* names[] = {"MISSING", "DIR", "EMPTY", "UNREAD"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        b.setTitle("old title here");
        b.typeName(TitleFileAction::load, name);
        EXPECT_TRUE(unworkableBoxShown());
        EXPECT_EQ(b.title(), "old title here");
        dismissBox();
    }
}

TEST_F(TitleFile, LoadOfAFileWithoutReadPermissionShowsTheBox) {
    // Permission bits do not stop root from reading, so the load would succeed there.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    ScratchFolder::writeFile("LOCKED.TXT", "Secret\r\n");
    ASSERT_EQ(chmod("LOCKED.TXT", 0), 0);
    b.setTitle("old title here");
    b.typeName(TitleFileAction::load, "LOCKED");
    EXPECT_TRUE(unworkableBoxShown());
    EXPECT_EQ(b.title(), "old title here");
    dismissBox();
}

TEST_F(TitleFile, SaveOverADirectoryOfThatNameShowsTheBoxAndLeavesIt) {
    ScratchFolder::makeDirectory("DIR.TXT");
    // The file inside shows that the directory was neither emptied nor replaced.
    ScratchFolder::writeFile("DIR.TXT/inside", "keep");
    b.typeName(TitleFileAction::save, "DIR");
    EXPECT_TRUE(unworkableBoxShown());
    dismissBox();
    EXPECT_EQ(ScratchFolder::listNames(), "DIR.TXT");
    EXPECT_EQ(ScratchFolder::readFile("DIR.TXT/inside"), "keep");
}

TEST_F(TitleFile, SaveIntoAFolderThatIsGoneShowsTheBox) {
    ScratchFolder::makeDirectory("gone");
    // The process stands inside the folder while it is removed, hence the absolute path for rmdir.
    // No new file can be created in a removed directory.
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir((b.folder.path() + "/gone").c_str()), 0);
    b.typeName(TitleFileAction::save, "TITLE");
    EXPECT_TRUE(unworkableBoxShown());
    dismissBox();
}

TEST_F(TitleFile, SaveIntoAFolderWithoutWritePermissionShowsTheBox) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
    ScratchFolder::writeFile("OLD.TXT", "old content\r\n");
    // Without write permission on the folder, no entry can be created or renamed in it, although
    // OLD.TXT itself may still be writable.
    ASSERT_EQ(chmod(".", 0500), 0);
    b.typeName(TitleFileAction::save, "OLD");
    EXPECT_TRUE(unworkableBoxShown());
    dismissBox();
    // Gives write permission back, without which entries could not be removed from the folder.
    ASSERT_EQ(chmod(".", 0700), 0);
    EXPECT_EQ(ScratchFolder::readFile("OLD.TXT"), "old content\r\n");
}

TEST_F(TitleFile, SaveThatFailsPartWayShowsTheBoxAndKeepsTheOldFile) {
    const std::string old = "An older title file of more than ten bytes\r\n";
    ScratchFolder::writeFile("OLD.TXT", old);
    b.setTitle("New title     ");
    // The size limit holds for the whole process and its hard part cannot normally be raised
    // again, so the save runs in a child. The child changes its own copy of the app, but the
    // folder on the disk is shared, and the parent checks the files there.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Files of more than 10 bytes cannot be written: the 17-byte write stops part-way.
        const rlimit limit{10, 10};
        // Going over the limit raises SIGXFSZ, which would end the child by default. Ignored, it
        // lets the write fail with an error that the save can report.
        signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        b.typeName(TitleFileAction::save, "OLD");
        // _exit skips destructors and the rest of the test run in the child, so the fixture's
        // cleanup is left to the parent. Status 0 means the box was shown, 1 that it was not, and
        // 2 that the limit could not be set.
        _exit(unworkableBoxShown() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unworkable box was not shown";
    // The old text is longer than the 10-byte limit, so finding it whole means it was not cut or
    // overwritten. The single name in the folder shows that no half-written file stayed behind.
    EXPECT_EQ(ScratchFolder::readFile("OLD.TXT"), old);
    EXPECT_EQ(ScratchFolder::listNames(), "OLD.TXT");
}

}  // namespace
