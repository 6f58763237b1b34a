/*
 * Runs the file system class on real files in a scratch folder: searching, opening, saving and
 * changing folder. The fixture lays out names that differ in case, length and kind, and search()
 * joins one findFirst/findNext pass into a string, so selection and order are compared together. A
 * file being created takes its place at closeFile, whereas discardFile drops it. Names pass
 * through the interface in code page 437 and lie on the disk in UTF-8.
 */
#include "platform/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/scratch_folder.h"

namespace {

// Returns the names found, separated by spaces and with directories in brackets; the result is
// empty when findFirst finds nothing.
std::string search(FileSystem& fs, const char* pattern, std::uint8_t mask) {
    std::string out;
    FoundEntry e;
    // findNext is given neither pattern nor mask, so the search in progress is kept inside fs.
    for (bool more = fs.findFirst(pattern, mask, &e); more; more = fs.findNext(&e)) {
        if (!out.empty()) out += ' ';
        out += (e.attributes & kFileAttrDirectory) ? "[" + std::string(e.name.data()) + "]" : e.name.data();
    }
    return out;
}

// The fixture has the same name as the class it tests, which is why the fs member needs the
// leading :: to reach the global class.
struct PosixFileSystem : ::testing::Test {
    ScratchFolder folder;
    ::PosixFileSystem fs;

    void SetUp() override {
        ScratchFolder::makeDirectory("Zeta");
        ScratchFolder::makeDirectory("alpha");
        ScratchFolder::makeDirectory("dir.txt");
        ScratchFolder::makeDirectory("a_long_folder_name");  // 18 characters
        ScratchFolder::writeFile("b.TXT", "");
        ScratchFolder::writeFile("A.txt", "");
        ScratchFolder::writeFile("C.Txt", "");
        ScratchFolder::writeFile("readme", "");
        // 13 characters, one more than the longest name that gets listed, so it is missing from
        // the expected results like the two longer names.
        ScratchFolder::writeFile("notes.txt.old", "");
        ScratchFolder::writeFile("longer_name.txt", "");  // 15 characters
        // The name is short enough and matches *.TXT, yet no expected list contains it: a pipe is
        // neither a directory nor a regular file.
        ASSERT_EQ(mkfifo("pipe.txt", 0600), 0);
    }
};

TEST_F(PosixFileSystem, SearchListsDirectoriesFirstThenFilesEachInNameOrder) {
    const struct {
        const char* label;
        const char* pattern;
        // The directory bit adds directories to the files. Without it, as in 0x07, dir.txt stays
        // out even though its name matches.
        std::uint8_t mask;
        // Order ignores case: plain byte order would put Zeta before alpha and C.Txt before b.TXT.
        // The pattern *.* also takes in readme, which has no dot.
        const char* expected;
    } cases[] = {
        {"every name with directories", "*.*", kFileAttrDirectory,
         "[.] [..] [alpha] [dir.txt] [Zeta] A.txt b.TXT C.Txt readme"},
        {"title files without regard to case", "*.TXT", 0x07, "A.txt b.TXT C.Txt"},
        {"title files and directories that match", "*.TXT", kFileAttrDirectory,
         "[dir.txt] A.txt b.TXT C.Txt"},
        {"nothing that matches", "*.DOC", 0x07, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(search(fs, c.pattern, c.mask), c.expected);
    }
}

TEST_F(PosixFileSystem, FolderThatCannotBeListedStillOffersTheWayUp) {
    // Permission bits do not keep root from reading a folder, so the case cannot be set up for
    // that user.
    if (geteuid() == 0) GTEST_SKIP() << "root lists every folder";
    ScratchFolder::makeDirectory("closed");
    ScratchFolder::writeFile("closed/T.TXT", "");
    // Write and search permission without read: the folder can be entered, but its entries cannot
    // be listed.
    ASSERT_EQ(chmod("closed", 0300), 0);
    ASSERT_TRUE(fs.changeDirectory("closed", nullptr));
    EXPECT_EQ(search(fs, "*.*", kFileAttrDirectory), "[.] [..]");
    EXPECT_EQ(search(fs, "*.TXT", 0x07), "");
    ASSERT_TRUE(fs.changeDirectory("..", nullptr));
    EXPECT_EQ(ScratchFolder::currentDirectory(), folder.path());
}

TEST_F(PosixFileSystem, OpensAndCreatesANameMatchedWithoutRegardToCase) {
    ScratchFolder::writeFile("A.txt", "abc");
    FileHandle f = -1;
    ASSERT_TRUE(fs.openFile("a.TXT", &f, nullptr));
    std::uint8_t buffer[8];
    std::size_t got = 0;
    ASSERT_TRUE(fs.readFile(f, buffer, &got, nullptr));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "abc");
    EXPECT_TRUE(fs.closeFile(f, nullptr));

    // Creating under a name that differs only in case has to reuse A.txt. The search at the end
    // shows that no second file appeared beside it.
    ASSERT_TRUE(fs.createFile("a.TXT", &f, nullptr));
    const std::uint8_t bytes[] = {'x', 'y'};
    ASSERT_TRUE(fs.writeFile(f, bytes, nullptr));
    ASSERT_TRUE(fs.closeFile(f, nullptr));
    EXPECT_EQ(ScratchFolder::readFile("A.txt"), "xy");
    EXPECT_EQ(search(fs, "*.TXT", 0x07), "A.txt b.TXT C.Txt");
}

TEST_F(PosixFileSystem, CreatedFileReplacesTheOldOneOnlyWhenClosed) {
    ScratchFolder::writeFile("KEEP.TXT", "old");
    FileHandle f = -1;
    ASSERT_TRUE(fs.createFile("KEEP.TXT", &f, nullptr));
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(fs.writeFile(f, bytes, nullptr));
    // The new bytes are already written but not yet visible under the name, so a save that breaks
    // off leaves the old text intact.
    EXPECT_EQ(ScratchFolder::readFile("KEEP.TXT"), "old");
    fs.discardFile(f);
    EXPECT_EQ(ScratchFolder::readFile("KEEP.TXT"), "old");
    EXPECT_EQ(search(fs, "*.*", 0), "A.txt b.TXT C.Txt KEEP.TXT readme");  // no temporary left

    ASSERT_TRUE(fs.createFile("KEEP.TXT", &f, nullptr));
    ASSERT_TRUE(fs.writeFile(f, bytes, nullptr));
    ASSERT_TRUE(fs.closeFile(f, nullptr));
    EXPECT_EQ(ScratchFolder::readFile("KEEP.TXT"), "new");
}

TEST_F(PosixFileSystem, SaveThroughASymbolicLinkReplacesTheFileItNames) {
    ScratchFolder::makeDirectory("real");
    ScratchFolder::writeFile("real/T.TXT", "old");
    ASSERT_EQ(symlink("real/T.TXT", "LINK.TXT"), 0);
    FileHandle f = -1;
    ASSERT_TRUE(fs.createFile("LINK.TXT", &f, nullptr));
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(fs.writeFile(f, bytes, nullptr));
    ASSERT_TRUE(fs.closeFile(f, nullptr));
    EXPECT_EQ(ScratchFolder::readFile("real/T.TXT"), "new");
    struct stat st;
    // lstat examines the link itself, where stat would follow it and report the regular file
    // behind it.
    ASSERT_EQ(lstat("LINK.TXT", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Names are UTF-8 on the disk and code page 437 in the list and the Name box.
TEST_F(PosixFileSystem, ListsDiskNamesInCodePage437AndOnlyThoseThatComeBack) {
    // The length limit counts characters, not bytes: eight é and ".TXT" are 12 characters in 20
    // bytes and are listed, while nine é make 13 and are not.
    const struct {
        const char* label;
        const char* onDisk;
        // A hex escape swallows all hex digits that follow, so "\xA5" is closed before "and";
        // otherwise the a would become part of the number.
        const char* listed;  // "" when not listed
    } cases[] = {
        {"a letter of the code page", "é.TXT", "\x82.TXT"},
        {"letters, shades and a control-code glyph", "Ñandú░☺.TXT",
         "\xA5"
         "and\xA3\xB0\x01.TXT"},
        {"12 characters in more than 12 bytes", "éééééééé.TXT", "\x82\x82\x82\x82\x82\x82\x82\x82.TXT"},
        {"13 characters", "ééééééééé.TXT", ""},
        {"a character without a code", "€.TXT", ""},
        {"a look-alike that would come back as the sharp s", "β.TXT", ""},
        {"a combining accent", "e\xCC\x81.TXT", ""},
        {"a byte that is not UTF-8", "\xFF.TXT", ""},
        {"a code page byte as it is", "n\x82.TXT", ""},
        {"a sequence cut short", "\xC3.TXT", ""},
        {"an overlong form", "\xC1\x81.TXT", ""},
        {"a surrogate", "\xED\xA0\x80.TXT", ""},
    };
    // A folder of its own keeps the fixture's *.TXT files out of the results, and the unlink in
    // the loop leaves one name at a time to find.
    ScratchFolder::makeDirectory("names");
    ASSERT_TRUE(fs.changeDirectory("names", nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder::writeFile(c.onDisk, "");
        EXPECT_EQ(search(fs, "*.TXT", 0x07), c.listed);
        ASSERT_EQ(unlink(c.onDisk), 0);
    }
}

TEST_F(PosixFileSystem, NamesFromTheLogicReachTheirUtf8Files) {
    const struct {
        const char* label;
        const char* given;
        const char* onDisk;
    } cases[] = {
        {"a letter typed in the Name box", "n\x82.TXT", "né.TXT"},
        {"a capital",
         "\x9A"
         "BER.TXT",
         "ÜBER.TXT"},
        {"the sharp s, never the Greek beta", "\xE1.TXT", "ß.TXT"},
        {"a box-drawing character", "\xC9\xCD.TXT", "╔═.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FileHandle f = -1;
        ASSERT_TRUE(fs.createFile(c.given, &f, nullptr));
        const std::uint8_t bytes[] = {'o', 'k'};
        ASSERT_TRUE(fs.writeFile(f, bytes, nullptr));
        ASSERT_TRUE(fs.closeFile(f, nullptr));
        // Reading by the UTF-8 name proves what the file is called on the disk; opening it through
        // fs alone would not.
        EXPECT_EQ(ScratchFolder::readFile(c.onDisk), "ok");

        ASSERT_TRUE(fs.openFile(c.given, &f, nullptr));
        std::uint8_t buffer[8];
        std::size_t got = 0;
        ASSERT_TRUE(fs.readFile(f, buffer, &got, nullptr));
        EXPECT_TRUE(fs.closeFile(f, nullptr));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "ok");
        // The code page name also serves as a search pattern and has to come back byte for byte.
        EXPECT_EQ(search(fs, c.given, 0x07), c.given);
        ASSERT_EQ(unlink(c.onDisk), 0);
    }

    // The letters outside ASCII have to be the same; the rest still matches without regard to case.
    ScratchFolder::writeFile("né.txt", "old");
    FileHandle f = -1;
    // N and n match because they are ASCII, and \x82 equals the code of é in the stored name, so
    // the existing file is replaced and keeps its lower-case spelling.
    ASSERT_TRUE(fs.createFile("N\x82.TXT", &f, nullptr));
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(fs.writeFile(f, bytes, nullptr));
    ASSERT_TRUE(fs.closeFile(f, nullptr));
    EXPECT_EQ(ScratchFolder::readFile("né.txt"), "new");
    EXPECT_EQ(search(fs, "*.TXT", 0x07), "A.txt b.TXT C.Txt n\x82.txt");

    ScratchFolder::makeDirectory("Ñ");
    EXPECT_EQ(search(fs, "\xA5", kFileAttrDirectory), "[\xA5]");
    ASSERT_TRUE(fs.changeDirectory("\xA5", nullptr));
    EXPECT_EQ(ScratchFolder::currentDirectory(), folder.path() + "/Ñ");
}

TEST_F(PosixFileSystem, ReportsFailuresWithTheirReason) {
    std::string err;
    FileHandle f = -1;
    EXPECT_FALSE(fs.openFile("MISSING.TXT", &f, &err));
    EXPECT_EQ(err, "MISSING.TXT: No such file or directory");
    EXPECT_FALSE(fs.openFile("dir.txt", &f, &err));
    EXPECT_EQ(err, "dir.txt: Is a directory");
    EXPECT_FALSE(fs.openFile("pipe.txt", &f, &err));  // does not wait for a writer
    // The name matches the folder dir.txt without regard to case, and the message gives the
    // spelling on the disk, not the one passed in.
    EXPECT_FALSE(fs.createFile("DIR.TXT", &f, &err));
    EXPECT_EQ(err, "dir.txt: is a folder, not a file");
    EXPECT_FALSE(fs.changeDirectory("nowhere", &err));
    EXPECT_EQ(err, "nowhere: No such file or directory");
}

}  // namespace
