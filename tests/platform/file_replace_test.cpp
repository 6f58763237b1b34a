/*
 * Checks replaceFile, and storePagerFile on top of it, by what they leave on disk: the new
 * contents or the old ones, never a mixture, and no stray temporary file. The tests work with
 * relative names inside a ScratchFolder. Those that must change the user, the resource limits or
 * the mounts do so in a child process, because such changes cannot be undone in the test runner. A
 * child that may not make its change exits with kChildSkip.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <string>

#include "sim/pager_file.h"
#include "support/child_run.h"
#include "support/scratch_folder.h"

namespace {

// The span only borrows the string's memory. A temporary made from a literal lives until the end
// of the full expression, which is long enough when the call is written directly as an argument of
// replaceFile.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(FileReplace, NeverWritesThroughANamePlantedForItsTemporaryFile) {
    ScratchFolder folder;
    ScratchFolder::writeFile("victim", "untouched");
    // Every name the earlier schemes used for their temporary files: the EEPROM's
    // "NAME.tmpPID", the title save's ".NAME.PID.N", the image tool's "NAME.tmp-".
    const std::string pid = std::to_string(::getpid());
    // Each planted name is a link to victim, so opening one of them for writing without refusing
    // links would change victim's contents.
    for (const std::string& planted : {"pager.eeprom.tmp" + pid, ".pager.eeprom." + pid + ".1",
                                       ".pager.eeprom." + pid + ".2", std::string("pager.eeprom.tmp-XXXXXX")})
        ASSERT_EQ(::symlink("victim", planted.c_str()), 0);

    PagerEeprom eeprom{};
    eeprom.fill(0x5A);
    std::string err;
    ASSERT_TRUE(storePagerFile("pager.eeprom", eeprom, &err)) << err;
    EXPECT_EQ(ScratchFolder::readFile("victim"), "untouched");
    // The file must hold the whole EEPROM image, 256 bytes of 0x5A, and nothing else.
    EXPECT_EQ(ScratchFolder::readFile("pager.eeprom"), std::string(256, '\x5A'));
}

TEST(FileReplace, RefusesWhatIsNotAPlainFileAndWritesThroughASymbolicLink) {
    ScratchFolder folder;
    ScratchFolder::makeDirectory("folder");
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, "socket");
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Making a device node needs privilege, so a failure here only drops the device case and its
    // name from the listing at the end.
    const bool haveDevice = ::mknod("device", S_IFCHR | 0666, makedev(1, 3)) == 0;  // as /dev/null

    struct Case {
        const char* name;
        const char* message;
    };
    static const Case kRefused[] = {
        {"folder", "folder: is a folder, not a file"},
        {"fifo", "fifo: is a FIFO, not a file"},
        {"socket", "socket: is a socket, not a file"},
        {"device", "device: is a device node, not a file"},
    };
    for (const Case& c : kRefused) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "device" && !haveDevice) continue;
        std::string err;
        // The force flag is set to show that it lifts write protection only: a wrong file type is
        // refused all the same.
        EXPECT_EQ(replaceFile(c.name, bytesOf("new"), ReplaceRules{.force = true}, &err),
                  ReplaceOutcome::notAFile);
        EXPECT_EQ(err, c.message);
    }
    ::close(sock);

    ScratchFolder::makeDirectory("elsewhere");
    ScratchFolder::writeFile("elsewhere/real", "old");
    ASSERT_EQ(::symlink("elsewhere/real", "link"), 0);
    std::string err;
    ASSERT_EQ(replaceFile("link", bytesOf("new"), ReplaceRules{}, &err), ReplaceOutcome::done) << err;
    struct stat st {};
    ASSERT_EQ(::lstat("link", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself was replaced";
    EXPECT_EQ(ScratchFolder::readFile("elsewhere/real"), "new");
    // The folder the link points into must be free of leftovers too, since the real file is the
    // one that gets replaced.
    EXPECT_EQ(ScratchFolder::listNames("elsewhere"), "real");
    // The listing is in name order with single blanks between names, which is why the optional
    // device entry can simply be put in front.
    EXPECT_EQ(ScratchFolder::listNames(),
              std::string(haveDevice ? "device " : "") + "elsewhere fifo folder link socket");
}

TEST(FileReplace, RefusesAWriteProtectedFileUnlessForced) {
    ScratchFolder folder;
    ScratchFolder::writeFile("kept", "old");
    ASSERT_EQ(::chmod("kept", 0444), 0);
    // The child may give up root below, and it then needs write permission on the folder to create
    // files in it.
    ASSERT_EQ(::chmod(".", 0777), 0);
    const ChildOutcome outcome = runInChild([] {
        // Root may write any file, as cp would: the check runs as an ordinary user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(kChildSkip);
        std::string err;
        EXPECT_EQ(replaceFile("kept", bytesOf("new"), ReplaceRules{}, &err), ReplaceOutcome::writeProtected);
        EXPECT_EQ(err, "kept: the file is write-protected");
        EXPECT_EQ(ScratchFolder::readFile("kept"), "old");
        // The file mode is still 0444 here, so success comes from the force flag alone.
        EXPECT_EQ(replaceFile("kept", bytesOf("new"), ReplaceRules{.force = true}, &err),
                  ReplaceOutcome::done)
            << err;
        EXPECT_EQ(ScratchFolder::readFile("kept"), "new");
    });
    if (outcome == ChildOutcome::skipped) GTEST_SKIP() << "cannot run as an ordinary user here";
    EXPECT_EQ(outcome, ChildOutcome::passed);
}

TEST(FileReplace, TakesTheLongestNameAFolderHolds) {
    ScratchFolder folder;
    // NAME_MAX is the limit for one path component, so a temporary name built by adding anything
    // to this one would be too long to create.
    const std::string longest(NAME_MAX, 'n');
    std::string err;
    EXPECT_EQ(replaceFile(longest, bytesOf("new"), ReplaceRules{}, &err), ReplaceOutcome::done) << err;
    EXPECT_EQ(ScratchFolder::readFile(longest), "new");
}

// In a child: a failure must leave the old file byte for byte, no temporary file, and a
// message naming the file asked for.
void expectCleanFailure(const std::string& why, const std::string& reason) {
    SCOPED_TRACE(why);
    ScratchFolder::writeFile("target", "old");
    std::string err;
    // 64 KiB is more than either caller allows, 1024 bytes in one and 16 KiB in the other, so the
    // write is sure to fail, while the three bytes of the old contents still fit.
    const std::string big(64 * 1024, 'x');
    EXPECT_EQ(replaceFile("target", bytesOf(big), ReplaceRules{}, &err), ReplaceOutcome::failed);
    EXPECT_EQ(err, "target: " + reason);
    EXPECT_EQ(ScratchFolder::readFile("target"), "old");
    EXPECT_EQ(ScratchFolder::listNames(), "target");
}

TEST(FileReplace, AFileSizeLimitFailsTheWriteAndLeavesNothingBehind) {
    ScratchFolder folder;
    const ChildOutcome outcome = runInChild([] {
        // By default SIGXFSZ would kill the child at the limit. When it is ignored, the write
        // fails with EFBIG instead and the error path can be examined.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kChildSkip);
        expectCleanFailure("ulimit -f", std::strerror(EFBIG));
    });
    EXPECT_EQ(outcome, ChildOutcome::passed);
}

TEST(FileReplace, AFullFileSystemFailsTheWriteAndLeavesNothingBehind) {
    ScratchFolder folder;
    const ChildOutcome outcome = runInChild([&folder] {
        // A private mount namespace with a file system of a few pages, over the folder.
        if (::geteuid() != 0 && ::unshare(CLONE_NEWUSER) != 0) ::_exit(kChildSkip);
        // The order matters. The new namespace comes first, then the mounts are made private so
        // that the tmpfs does not spread to the rest of the system. The final chdir is needed
        // because the working directory would otherwise still be the folder underneath the new
        // mount, where space is not short.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.path().c_str(), "tmpfs", 0, "size=16k") != 0 ||
            ::chdir(folder.path().c_str()) != 0)
            ::_exit(kChildSkip);
        expectCleanFailure("full disk", std::strerror(ENOSPC));
    });
    if (outcome == ChildOutcome::skipped) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, ChildOutcome::passed);
}

}  // namespace
