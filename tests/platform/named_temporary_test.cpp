// Saves where the file system has no O_TMPFILE: the temporary file is named from the start,
// and every way a save ends still leaves nothing but the old file or the new one. The kernel's
// refusal is made in a child by a seccomp filter that answers O_TMPFILE with EOPNOTSUPP, as
// such a file system does.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string>

#include "platform/fatal_signals.h"
#include "platform/file_replace.h"
#include "support/child_run.h"
#include "support/scratch_folder.h"

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The bit of its own that O_TMPFILE adds to O_DIRECTORY.
constexpr unsigned kTmpfileBit = O_TMPFILE & ~O_DIRECTORY;

// openat with O_TMPFILE ends in EOPNOTSUPP from here on; false where no filter can be set.
bool refuseTmpfile() {
    static sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),  // the flags' low half
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{.len = static_cast<unsigned short>(std::size(filter)), .filter = filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return false;
    const int fd = ::open(".", O_TMPFILE | O_WRONLY, 0600);
    if (fd >= 0) ::close(fd);
    return fd < 0 && errno == EOPNOTSUPP;
}

TEST(NamedTemporary, EverySaveEndsWithTheOldFileOrTheNewOneAndNothingElse) {
    ScratchFolder folder;
    const ChildOutcome outcome = runInChild([] {
        if (!refuseTmpfile()) ::_exit(kChildSkip);
        struct Case {
            const char* label;
            const char* old;  ///< null: no file stands at the name
            ReplaceRules rules;
            ReplaceOutcome outcome;
            const char* after;
        };
        static const Case kCases[] = {
            {"a new file", nullptr, ReplaceRules{}, ReplaceOutcome::done, "new"},
            {"a file replaced", "old", ReplaceRules{}, ReplaceOutcome::done, "new"},
            {"a new file, as it must be", nullptr, ReplaceRules{.mustBeNew = true}, ReplaceOutcome::done,
             "new"},
            {"a new file where one stands", "old", ReplaceRules{.mustBeNew = true}, ReplaceOutcome::exists,
             "old"},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.label);
            ::unlink("a.eeprom");
            if (c.old) ScratchFolder::writeFile("a.eeprom", c.old);
            std::string err;
            EXPECT_EQ(replaceFile("a.eeprom", bytesOf("new"), c.rules, &err), c.outcome) << err;
            EXPECT_EQ(ScratchFolder::readFile("a.eeprom"), c.after);
            EXPECT_EQ(ScratchFolder::listNames(), "a.eeprom");
        }
        // The named temporary file is there while the save is under way; a signal removes it.
        int ended = 0;
        const ChildOutcome signalled = runInChild(
            [] {
                holdFatalSignals();
                Replacement r;
                if (beginReplacement("a.eeprom", ReplaceRules{}, &r, nullptr) != ReplaceOutcome::done)
                    ::_exit(2);
                if (ScratchFolder::listNames().find(".rv417k-") == std::string::npos) ::_exit(3);
                ::kill(::getpid(), SIGTERM);
            },
            &ended);
        EXPECT_EQ(signalled, ChildOutcome::signalled);
        EXPECT_EQ(ended, SIGTERM);
        EXPECT_EQ(ScratchFolder::listNames(), "a.eeprom");
        EXPECT_EQ(ScratchFolder::readFile("a.eeprom"), "old");
    });
    if (outcome == ChildOutcome::skipped) GTEST_SKIP() << "no seccomp filter can be set here";
    EXPECT_EQ(outcome, ChildOutcome::passed);
}

}  // namespace
