/*
 * Checks how walkName turns a name into an open folder and the last entry inside it, under
 * different rules for a symbolic link that ends the name. A scratch folder, which is also the
 * current directory, is filled with files and links, and a table runs each name through the walk.
 * A walk that succeeds is checked by asking the kernel which folder its descriptor stands for, a
 * walk that fails by its error text and by the folder left at -1.
 */
#include "platform/name_walk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "support/scratch_folder.h"

namespace {

// Reads the kernel's own link for the descriptor under /proc/self/fd, which gives the folder's
// absolute path, so the test compares places and not descriptor numbers.
std::string folderPath(int folder) {
    const std::string proc = "/proc/self/fd/" + std::to_string(folder);
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlink(proc.c_str(), text.data(), text.size());
    // readlink adds no terminating null, so the text is cut to the length it returned; a failure
    // gives an empty string, which matches no expected folder.
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

TEST(NameWalk, FollowsLinksToTheEntryTheNameStandsFor) {
    ScratchFolder folder;
    ScratchFolder::makeDirectory("elsewhere");
    ScratchFolder::writeFile("elsewhere/real", "old");
    ScratchFolder::writeFile("file", "old");
    ASSERT_EQ(::symlink("elsewhere/real", "b"), 0);
    // Two links in a row: "a" leads to "b", and that to elsewhere/real.
    ASSERT_EQ(::symlink("b", "a"), 0);
    ASSERT_EQ(::symlink(folder.path("elsewhere/real").c_str(), "absolute"), 0);
    ASSERT_EQ(::symlink("elsewhere", "dirlink"), 0);
    ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(::symlink("elsewhere/new", "to-a-new-name"), 0);
    ASSERT_EQ(::symlink("loop", "loop"), 0);

    static constexpr WalkRules kLinkItself{.danglingLinkIsTheEntry = true};
    static constexpr WalkRules kPointedTo{};
    static constexpr WalkRules kLastLink{.danglingLinkIsTheEntry = true, .lastLinkIsTheEntry = true};
    struct Case {
        const char* name;
        WalkRules rules;
        const char* folder;  ///< in the scratch folder ("" itself); null: the walk fails
        // Holds the entry's name where the walk succeeds and the whole error text where `folder`
        // is null.
        const char* entryOrError;
        bool exists;
    };
    static const Case kCases[] = {
        {"file", kLinkItself, "", "file", true},
        {"new", kLinkItself, "", "new", false},
        {"a", kLinkItself, "/elsewhere", "real", true},
        {"absolute", kLinkItself, "/elsewhere", "real", true},
        {"dirlink/real", kLinkItself, "/elsewhere", "real", true},
        {"elsewhere/../elsewhere/./real", kLinkItself, "/elsewhere", "real", true},
        {"dangling", kLinkItself, "", "dangling", true},
        {"to-a-new-name", kLinkItself, "", "to-a-new-name", true},
        // As open(O_CREAT) would: the name the link points to.
        {"dangling", kPointedTo, "", "nowhere", false},
        {"to-a-new-name", kPointedTo, "/elsewhere", "new", false},
        // A file that must be new: the link at the end, never followed.
        {"a", kLastLink, "", "a", true},
        {"dangling", kLastLink, "", "dangling", true},
        {"dirlink/real", kLastLink, "/elsewhere", "real", true},
        {"elsewhere/", kLinkItself, "/elsewhere", ".", true},
        {"file/", kLinkItself, nullptr, "file/: Not a directory", false},
        {"missing/x", kLinkItself, nullptr, "missing/x: No such file or directory", false},
        {"loop", kLinkItself, nullptr, "loop: is a loop of symbolic links, not a file", false},
        {"", kLinkItself, nullptr, ": No such file or directory", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + (c.rules.lastLinkIsTheEntry        ? " (a link at the end taken)"
                                            : !c.rules.danglingLinkIsTheEntry ? " (to the name it points to)"
                                                                              : ""));
        WalkedName walked;
        std::string err;
        const WalkOutcome o = walkName(c.name, c.rules, &walked, &err);
        if (!c.folder) {
            EXPECT_EQ(o, WalkOutcome::failed);
            EXPECT_EQ(err, c.entryOrError);
            EXPECT_EQ(walked.folder, -1);
            continue;
        }
        ASSERT_EQ(o, WalkOutcome::done) << err;
        EXPECT_EQ(folderPath(walked.folder), folder.path() + c.folder);
        EXPECT_EQ(walked.entry, c.entryOrError);
        EXPECT_EQ(walked.exists, c.exists);
        // The folder must stay open until here, because folderPath asks the kernel about the live
        // descriptor.
        closeWalkedName(walked);
    }
}

}  // namespace
