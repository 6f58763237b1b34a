// A save's name walked by the kernel's rule for links in shared folders, whatever the machine's
// setting; and nothing swapped in behind the walk is written through.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "image_tool/batch_log.h"
#include "platform/file_replace.h"
#include "standin/save_pause.h"
#include "support/child_run.h"
#include "support/scratch_folder.h"

namespace {

// Checks where a save lands when symbolic links stand in its path, by running replaceFile() on
// real folders and reading back what changed. One case plants links of various owners in a shared
// folder, saves as root or as an ordinary user, and expects the log's open to decide as the save
// does. The other uses the save hook to swap a folder or a name while the save is under way. The
// paths are relative, so both rely on the ScratchFolder being the current folder.
constexpr uid_t kRoot = 0;
// Serves both as the other user who owns a link or folder and as the ordinary user a case runs as.
constexpr uid_t kNobody = 65534;

// A view without a copy, so the string must outlive it. In bytesOf("new") the temporary string
// lives to the end of the full expression, which covers the call to replaceFile().
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Joins the column names as the log's first line does, so columns a, b and c give "a,b,c". Taking
// them from logColumns() keeps the expected message in step with the log.
std::string headerLine() {
    std::string line;
    for (const std::string& c : logColumns()) line += (line.empty() ? "" : ",") + c;
    return line;
}

bool isLink(const std::string& name) {
    struct stat st {};
    // lstat() looks at the link itself; stat() would follow it and report the file behind. A name
    // that does not exist gives false.
    return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The folders of a case: "shared" (sticky, world-writable, of `folderOwner`) and "target", a
// folder anyone may write, with "target/file" in it; "shared/dir" leads to "target".
void makeSharedFolder(uid_t folderOwner, mode_t sharedMode) {
    // Lets the ordinary user of some cases pass through the scratch folder.
    ASSERT_EQ(::chmod(".", 0755), 0);
    ScratchFolder::makeDirectory("shared");
    ScratchFolder::makeDirectory("target");
    // Folder and file are open to everyone, so a refused save can be put down to the rule for
    // links and not to missing write permission.
    ASSERT_EQ(::chmod("target", 0777), 0);
    ScratchFolder::writeFile("target/file", "old");
    ASSERT_EQ(::chmod("target/file", 0666), 0);
    ASSERT_EQ(::chown("shared", folderOwner, folderOwner), 0);
    ASSERT_EQ(::chmod("shared", sharedMode), 0);
}

void plantLink(const std::string& target, const std::string& link, uid_t owner) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // lchown() changes the owner of the link; chown() would follow it and change the target's.
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
}

// Runs `body` as `runner`: root itself, or an ordinary user in a child.
void runAs(uid_t runner, const std::function<void()>& body) {
    // A process that gives up root cannot take it back, so this happens in a child and the parent
    // keeps its rights for the next case.
    const ChildOutcome outcome = runInChild([&] {
        if (runner != kRoot && (::setgid(runner) != 0 || ::setuid(runner) != 0)) ::_exit(kChildSkip);
        body();
    });
    EXPECT_EQ(outcome, ChildOutcome::passed);
}

TEST(SharedFolderLinks, ALinkIsFollowedOnlyWhenTheUserOrTheFolderOwnsIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: links and folders of other users, runs as uid 65534";
    struct Case {
        const char* label;
        // In a sticky, world-writable folder a link is followed if its owner is the runner or the
        // folder's owner. In the first row the link is 65534's while runner and folder owner are
        // 0, so it is refused; in the fourth the folder is 65534's as well, so root follows it.
        uid_t folderOwner, linkOwner, runner;
        // The first row and the last differ in this alone: the same stranger's link is refused
        // under 01777 and followed under 0777, which lacks the sticky bit.
        mode_t sharedMode;
        // "shared/a.eeprom" is itself a link, while "shared/dir/file" passes through one on the
        // way; the rule has to hold at both places.
        const char* name;  ///< the name the save is given
        bool followed;
    };
    static const Case kCases[] = {
        {"another user's link, a root run", kRoot, kNobody, kRoot, 01777, "shared/a.eeprom", false},
        {"root's link, a run of another user", kNobody, kRoot, kNobody, 01777, "shared/a.eeprom", false},
        {"the user's own link", kRoot, kNobody, kNobody, 01777, "shared/a.eeprom", true},
        {"the folder owner's link, a root run", kNobody, kNobody, kRoot, 01777, "shared/a.eeprom", true},
        {"the folder owner's link, a run of another user", kRoot, kRoot, kNobody, 01777, "shared/a.eeprom",
         true},
        {"another user's link to a folder on the way", kRoot, kNobody, kRoot, 01777, "shared/dir/file",
         false},
        {"the user's own link to a folder on the way", kRoot, kRoot, kRoot, 01777, "shared/dir/file", true},
        {"a sticky folder that only its owner writes", kNobody, kNobody, kRoot, 01755, "shared/a.eeprom",
         true},
        {"a world-writable folder that is not sticky", kRoot, kNobody, kRoot, 0777, "shared/a.eeprom", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        ScratchFolder folder;
        makeSharedFolder(c.folderOwner, c.sharedMode);
        // A relative target is resolved from the folder that holds the link, hence the "../"
        // although both folders are made side by side.
        plantLink("../target/file", "shared/a.eeprom", c.linkOwner);
        plantLink("../target", "shared/dir", c.linkOwner);
        const std::string sharedPath = folder.path("shared");
        // The message repeats the name as it was given but shows the shared folder by its full
        // path.
        const std::string refusal = std::string(c.name) + ": a symbolic link in a shared folder (" +
                                    sharedPath + ") that belongs to another user; not followed";
        runAs(c.runner, [&] {
            std::string err;
            const ReplaceOutcome o = replaceFile(c.name, bytesOf("new"), ReplaceRules{}, &err);
            EXPECT_EQ(o, c.followed ? ReplaceOutcome::done : ReplaceOutcome::linkNotFollowed) << err;
            if (!c.followed) {
                EXPECT_EQ(err, refusal);
            }
            // A file that must be new (a backup) takes a link at its name for a name in use.
            const bool linkAtTheEnd = std::string(c.name) == "shared/a.eeprom";
            // With "shared/dir/file" and a refused link, the walk stops at "dir" and never learns
            // whether the last name is taken, so the answer is linkNotFollowed and not exists.
            EXPECT_EQ(replaceFile(c.name, bytesOf("new"), ReplaceRules{.mustBeNew = true}, &err),
                      linkAtTheEnd || c.followed ? ReplaceOutcome::exists : ReplaceOutcome::linkNotFollowed)
                << err;
            // The log's open for appending walks its name by the same rule.
            BatchLog log;
            err.clear();
            // The open fails either way, and the text tells why. A followed link leads to
            // "target/file", which by now holds "new" and no header, so the complaint about the
            // header proves that the link was followed.
            EXPECT_EQ(log.open(c.name, &err), false);
            EXPECT_EQ(err, c.followed ? "the log " + std::string(c.name) +
                                            " does not begin with the header of this version's log (" +
                                            headerLine() +
                                            "); its rows would not line up. Give a new file to --log "
                                            "(--resume may still read this one)"
                                      : "the log " + refusal);
        });
        // "new" comes from the first save; the second save and the log's open must have left the
        // file as it was.
        EXPECT_EQ(ScratchFolder::readFile("target/file"), c.followed ? "new" : "old");
        EXPECT_TRUE(isLink("shared/a.eeprom")) << "the link itself was replaced";
        // A temporary file left behind by a save would show up in these two lists.
        EXPECT_EQ(ScratchFolder::listNames("shared"), "a.eeprom dir");
        EXPECT_EQ(ScratchFolder::listNames("target"), "file");
    }
}

// The folder of the name, or the name itself, turned into a link to "victim" at the moment
// the save puts its file in place.
TEST(SharedFolderLinks, ANameSwappedAfterTheCheckIsNeverWrittenThrough) {
    struct Case {
        const char* label;
        bool oldFile;  ///< a file stands at the name: it is replaced, else made
        bool swapFolder;
    };
    static const Case kCases[] = {
        {"the folder swapped, a file replaced", true, true},
        {"the folder swapped, a file made", false, true},
        {"the name swapped, a file replaced", true, false},
        {"the name swapped, a file made", false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        ScratchFolder folder;
        ScratchFolder::makeDirectory("out");
        ScratchFolder::makeDirectory("victim");
        ScratchFolder::writeFile("victim/a.eeprom", "victim");
        if (c.oldFile) ScratchFolder::writeFile("out/a.eeprom", "old");
        bool swapped = false;
        setSaveHook([&](SaveCall, int, const char*) {
            // The swap is done once, at the first call of the hook; a second one would find the
            // names already moved.
            if (swapped) return;
            swapped = true;
            if (c.swapFolder) {
                // The folder the save has checked lives on as "checked", while "out" now leads to
                // "victim". A save that looked up "out" again from here would write into the wrong
                // folder.
                ASSERT_EQ(std::rename("out", "checked"), 0);
                ASSERT_EQ(::symlink("victim", "out"), 0);
            } else {
                ::unlink("out/a.eeprom");
                // The link replaces whatever stood at the name. In the row without an old file the
                // unlink() before it finds nothing, which does not matter.
                ASSERT_EQ(::symlink("../victim/a.eeprom", "out/a.eeprom"), 0);
            }
        });
        std::string err;
        const ReplaceOutcome o = replaceFile("out/a.eeprom", bytesOf("new"), ReplaceRules{}, &err);
        // The hook refers to variables of this round, so it has to be gone before they are.
        setSaveHook(nullptr);
        // Without this check a hook that never ran would let the case pass with no swap at all.
        EXPECT_TRUE(swapped);
        // The swap must not make the save fail either: it finishes in the folder it had checked.
        EXPECT_EQ(o, ReplaceOutcome::done) << err;
        EXPECT_EQ(ScratchFolder::readFile("victim/a.eeprom"), "victim");
        EXPECT_EQ(ScratchFolder::listNames("victim"), "a.eeprom");
        const std::string checked = c.swapFolder ? "checked" : "out";
        EXPECT_EQ(ScratchFolder::listNames(checked), "a.eeprom");
        EXPECT_EQ(ScratchFolder::readFile(checked + "/a.eeprom"), "new");
        // Where the name was swapped, the new file has to take the place of the planted link
        // itself, leaving a regular file at the name.
        EXPECT_FALSE(isLink(checked + "/a.eeprom"));
    }
}

}  // namespace
