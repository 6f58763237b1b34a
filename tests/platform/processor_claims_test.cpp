// The processor claims shared by every transfer on the machine, in a folder of the test's own:
// no two holders of one processor, a claim that ends with its process, admission only below the
// limit, and claim files and folders that another user could have planted.

#include "platform/processor_claims.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/child_run.h"
#include "support/scratch_folder.h"

namespace {

// Checks the claims by which transfers on one machine keep off each other's processors. The cases
// build a pool as a cpu_set_t and give ProcessorClaims a scratch folder, where a processor's claim
// file has a name such as rv417k-cpu1. admit() takes a first processor if the limit allows and
// reports how many others hold, claimNext() takes a further one, and release() gives one back.
// Several ProcessorClaims on one folder stand for several transfers, be it in one thread, in many
// threads or in separate processes.
cpu_set_t processors(std::initializer_list<int> list) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int p : list) CPU_SET(static_cast<std::size_t>(p), &set);
    return set;
}

// Processors 0 to n - 1: firstProcessors(4) holds 0, 1, 2 and 3.
cpu_set_t firstProcessors(int n) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int p = 0; p < n; ++p) CPU_SET(static_cast<std::size_t>(p), &set);
    return set;
}

/// Whether another open file of `path` can take the lock now (the lock is given back at once).
bool lockableFromOutside(const std::string& path) {
    // An flock() lock belongs to the open file and not to the process, so this second open meets a
    // lock even if the same process holds it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // LOCK_NB returns at once when the lock is held, where a plain LOCK_EX would wait. Closing the
    // descriptor drops a lock taken here.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(ProcessorClaims, AdmissionCountsTheProcessorsOthersHoldAndStopsAtTheLimit) {
    struct Case {
        // A transfer gets in while fewer than limit processors are held. With a pool of 4 and a
        // limit of 3, it is admitted when 2 are held; when 3 are held it is refused, though a
        // fourth processor is free.
        int pool, heldByOthers, limit;
        bool admitted;
    };
    const Case cases[] = {
        {.pool = 1, .heldByOthers = 0, .limit = 1, .admitted = true},
        {.pool = 1, .heldByOthers = 1, .limit = 1, .admitted = false},
        {.pool = 2, .heldByOthers = 1, .limit = 1, .admitted = false},  // one left for the system
        {.pool = 4, .heldByOthers = 2, .limit = 3, .admitted = true},
        {.pool = 4, .heldByOthers = 3, .limit = 3, .admitted = false},
        {.pool = 8, .heldByOthers = 0, .limit = 7, .admitted = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pool " << c.pool << ", held " << c.heldByOthers);
        ScratchFolder dir(ScratchFolder::Place::aside);
        const cpu_set_t pool = firstProcessors(c.pool);
        std::vector<std::unique_ptr<ProcessorClaims>> others;
        std::vector<int> taken;
        for (int i = 0; i < c.heldByOthers; ++i) {
            others.push_back(std::make_unique<ProcessorClaims>(dir.path()));
            // The others take the pool's size as their limit, so that they can fill it as far as
            // the row asks, past the limit under test if need be.
            const ProcessorClaims::Admission a = others.back()->admit(pool, c.pool);
            ASSERT_GE(a.processor, 0);
            taken.push_back(a.processor);
        }
        ProcessorClaims mine(dir.path());
        ASSERT_TRUE(mine.usable());
        const ProcessorClaims::Admission a = mine.admit(pool, c.limit);
        // The count covers the others' claims alone: with 2 held it stays 2 even though this call
        // has just taken a third.
        EXPECT_EQ(a.held, c.heldByOthers);
        EXPECT_EQ(a.processor >= 0, c.admitted);
        for (int t : taken) EXPECT_NE(a.processor, t);
        if (c.admitted) continue;
        // Refused, it holds nothing: a claim given up by another lets it in.
        others.front()->release(taken.front());
        // In the refused rows exactly limit processors were held, so one release is enough: 3 of 3
        // becomes 2 of 3, and the same object is admitted at its second try.
        const ProcessorClaims::Admission again = mine.admit(pool, c.limit);
        EXPECT_EQ(again.held, c.heldByOthers - 1);
        EXPECT_GE(again.processor, 0);
    }
}

TEST(ProcessorClaims, AdmissionTakesTheFirstFreeProcessorFromWhereItStartsRoundTheEnd) {
    struct Case {
        // A heldByOther of -1 means nobody holds one. The search begins at from itself: {2, 2, 3}
        // finds 2 held and takes 3, {3, 3, 0} goes round the end to 0, and {0, -1, 1} begins at
        // the front, finds 0 held and takes 1.
        int heldByOther, from, claimed;
    };
    const Case cases[] = {{-1, 0, 0}, {-1, 2, 2}, {2, 2, 3}, {3, 3, 0}, {0, -1, 1}};
    const cpu_set_t pool = firstProcessors(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << ", held " << c.heldByOther);
        ScratchFolder dir(ScratchFolder::Place::aside);
        ProcessorClaims other(dir.path()), mine(dir.path());
        if (c.heldByOther >= 0) {
            // The folder is new and nothing is held, so starting the search at the wanted
            // processor is sure to claim that one. The limit of 4 equals the pool and refuses
            // nobody here.
            ASSERT_EQ(other.admit(pool, 4, c.heldByOther).processor, c.heldByOther);
        }
        EXPECT_EQ(mine.admit(pool, 4, c.from).processor, c.claimed);
    }
}

// Transfers in threads of their own, each with its own claims, admit themselves and move from
// processor to processor as fast as they can: each processor has one holder at most, and the
// transfers admitted never outnumber the limit.
TEST(ProcessorClaims, TransfersThatAdmitAndMoveAtOnceNeverShareAProcessor) {
    ScratchFolder dir(ScratchFolder::Place::aside);
    // Eight transfers compete for four places on five processors, so the limit is under pressure
    // and a move has few free processors to choose from.
    constexpr int kPool = 5, kLimit = kPool - 1, kTransfers = 8, kRounds = 150;
    const cpu_set_t pool = firstProcessors(kPool);
    // The test's own count of holders per processor, kept apart from the claims so that it can
    // contradict them.
    std::array<std::atomic<int>, kPool> holders{};
    std::atomic<int> admitted{0}, mostAdmitted{0}, clashes{0};
    const auto take = [&](int p) {
        // fetch_add() returns the count before the addition; anything but 0 means that another
        // transfer was on this processor at that moment.
        if (holders[static_cast<std::size_t>(p)].fetch_add(1) != 0) ++clashes;
    };
    const auto give = [&](int p) { holders[static_cast<std::size_t>(p)].fetch_sub(1); };
    std::vector<std::thread> threads;
    for (int t = 0; t < kTransfers; ++t)
        threads.emplace_back([&] {
            ProcessorClaims claims(dir.path());
            for (int round = 0; round < kRounds; ++round) {
                int here = claims.admit(pool, kLimit).processor;
                // A refused transfer holds nothing, so it has nothing to undo and goes on to its
                // next round.
                if (here < 0) continue;
                take(here);
                const int now = ++admitted;
                // Raises the maximum without a lock: a failed exchange loads the current value
                // into seen, and the loop ends once now is stored or a value at least as high is
                // there.
                for (int seen = mostAdmitted; now > seen && !mostAdmitted.compare_exchange_weak(seen, now);) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));  // so that holders overlap
                for (int move = 0; move < 3; ++move) {
                    // The next processor is claimed while the present one is still held, so a
                    // transfer is never without one. If none can be had, it stays where it is.
                    const int next = claims.claimNext(pool, here);
                    if (next < 0) continue;
                    take(next);
                    // The test's count goes down before the claim is released. The other way
                    // round, another transfer could claim the processor in between and be counted
                    // as a clash that never was.
                    give(here);
                    claims.release(here);
                    here = next;
                }
                // Also before the release, for the same reason: a newcomer admitted first could
                // lift the count to 5 with a limit of 4.
                --admitted;
                give(here);
                claims.release(here);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(clashes, 0);
    EXPECT_LE(mostAdmitted, kLimit);
    // Shows that transfers did overlap; had they run one after another, the two checks above would
    // have proved nothing.
    EXPECT_GT(mostAdmitted, 1);
}

// SIGKILL lets no destructor run in the child, so the claim has to end with the process itself.
// The parent tests the same processor before and after the kill.
TEST(ProcessorClaims, AProcessKilledWhileHoldingAProcessorFreesIt) {
    ScratchFolder dir(ScratchFolder::Place::aside);
    const cpu_set_t pool = processors({0, 1, 2});
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ProcessorClaims claims(dir.path());
        const int p = claims.admit(pool, 2).processor;
        // Sent after the claim is made, so once the parent has read the number the claim is in
        // place.
        if (::write(pipeFds[1], &p, sizeof p) != sizeof p) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(pipeFds[1]);
    int held = -1;
    // The parent has closed its own write end, so if the child dies without writing, read()
    // returns 0 and the check fails instead of waiting for ever.
    ASSERT_EQ(::read(pipeFds[0], &held, sizeof held), static_cast<ssize_t>(sizeof held));
    ::close(pipeFds[0]);
    ASSERT_GE(held, 0);
    ProcessorClaims mine(dir.path());
    const cpu_set_t only = processors({held});
    // The pool holds nothing but the child's processor, so there is no free one to fall back on
    // and -1 must mean that it is held.
    EXPECT_EQ(mine.claimNext(only, -1), -1);
    EXPECT_EQ(mine.admit(pool, 2).held, 1);
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child's end matters: kill() only sends the signal, and the claim could still
    // stand when it returns.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(mine.claimNext(only, -1), held);
}

TEST(ProcessorClaims, NamesPlantedInTheFolderAreNeitherFollowedNorUsed) {
    struct Case {
        const char* what;
        // Puts something at the claim file name of processor 1 in the first folder; where it is a
        // link, it leads to "target" in the second.
        void (*plant)(const ScratchFolder& dir, const ScratchFolder& elsewhere);
    };
    const Case cases[] = {
        {"a symbolic link to a file elsewhere",
         [](const ScratchFolder& d, const ScratchFolder& e) {
             ScratchFolder::writeFile(e.path("target"), "keep");
             ASSERT_EQ(::symlink(e.path("target").c_str(), d.path("rv417k-cpu1").c_str()), 0);
         }},
        {"a symbolic link to nothing yet",
         [](const ScratchFolder& d, const ScratchFolder& e) {
             // The target does not exist, so an open that follows the link and may create files
             // would make it; the listing at the end of the loop would show that.
             ASSERT_EQ(::symlink(e.path("target").c_str(), d.path("rv417k-cpu1").c_str()), 0);
         }},
        {"a hard link to a file elsewhere",
         [](const ScratchFolder& d, const ScratchFolder& e) {
             // A hard link opens like any regular file and is no symbolic link to refuse; its link
             // count of 2 is what sets it apart.
             ScratchFolder::writeFile(e.path("target"), "keep");
             ASSERT_EQ(::link(e.path("target").c_str(), d.path("rv417k-cpu1").c_str()), 0);
         }},
        {"a named pipe",
         [](const ScratchFolder& d, const ScratchFolder&) {
             // A plain open of a named pipe for reading waits for a writer, so code that opened
             // this name carelessly could hang here.
             ASSERT_EQ(::mkfifo(d.path("rv417k-cpu1").c_str(), 0666), 0);
         }},
        {"a folder", [](const ScratchFolder& d,
                        const ScratchFolder&) { ScratchFolder::makeDirectory(d.path("rv417k-cpu1")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir(ScratchFolder::Place::aside), elsewhere(ScratchFolder::Place::aside);
        c.plant(dir, elsewhere);
        ProcessorClaims claims(dir.path());
        ASSERT_TRUE(claims.usable());
        // One bad name costs its own processor and not the folder: usable() stays true and {0, 1,
        // 2} shrinks to {0, 2}.
        const cpu_set_t pool = claims.claimable(processors({0, 1, 2}));
        const cpu_set_t usable = processors({0, 2});
        EXPECT_TRUE(CPU_EQUAL(&pool, &usable));
        EXPECT_EQ(claims.claimNext(processors({1}), -1), -1);
        const ProcessorClaims::Admission a = claims.admit(processors({1}), 1);
        EXPECT_EQ(a.processor, -1);
        EXPECT_EQ(a.held, 0);  // not counted as a transfer either
        // What the name leads to is neither made nor locked nor changed.
        const std::string target = elsewhere.path("target");
        const std::string kept = ScratchFolder::readFile(target);
        EXPECT_TRUE(kept.empty() || kept == "keep");
        if (!kept.empty()) {
            // claims is still alive at this point, so a lock it had taken through the link would
            // still be held and would show.
            EXPECT_TRUE(lockableFromOutside(target));
        }
        EXPECT_EQ(ScratchFolder::listNames(elsewhere.path()), kept.empty() ? "" : "target");
    }
}

TEST(ProcessorClaims, AFolderOthersCouldRearrangeIsRefused) {
    struct Case {
        const char* what;
        // The sticky bit makes the difference: under 01777 others may add names but not rename or
        // delete files that are not theirs, while under 0777 or 0770 they could swap a claim file
        // for another.
        mode_t mode;
        bool usable;
    };
    const Case cases[] = {
        {"private", 0700, true},
        {"shared and sticky, as /tmp", 01777, true},
        {"writable by every user", 0777, false},
        {"writable by its group", 0770, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir(ScratchFolder::Place::aside);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.mode), 0);
        ProcessorClaims claims(dir.path());
        EXPECT_EQ(claims.usable(), c.usable);
        // admit() has to agree with usable(): in a refused folder it hands out no processor,
        // though none is held.
        EXPECT_EQ(claims.admit(processors({0, 1}), 1).processor >= 0, c.usable);
        ::chmod(dir.path().c_str(), 0700);
    }
    ScratchFolder dir(ScratchFolder::Place::aside);
    // A link at this name makes the whole folder unusable, unlike one at a single processor's
    // name, which takes out that processor alone.
    ASSERT_EQ(::symlink("/etc/passwd", dir.path("rv417k-cpu-gate").c_str()), 0);
    EXPECT_FALSE(ProcessorClaims(dir.path()).usable());
    EXPECT_FALSE(ProcessorClaims(dir.path("missing")).usable());
}

TEST(ProcessorClaims, AClaimFileOfAnotherUserCanStillBeClaimed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
    ScratchFolder dir(ScratchFolder::Place::aside);
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    // The first user makes the files under a strict umask; the second claims them.
    const auto asUser = [&](uid_t uid, bool expectClaim) {
        return runInChild([&] {
            // The group is changed first, since after setuid() the process no longer has the right
            // to do so.
            if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(kChildSkip);
            ::umask(077);
            ProcessorClaims claims(dir.path());
            ASSERT_TRUE(claims.usable());
            EXPECT_EQ(claims.admit(processors({0, 1}), 1).processor >= 0, expectClaim);
        });
    };
    ASSERT_EQ(asUser(65533, true), ChildOutcome::passed);
    struct stat st {};
    ASSERT_EQ(::stat(dir.path("rv417k-cpu0").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65533u);
    // Under the umask of 077 a new file could have at most 0600, so 0644 has to be set after the
    // file is made. Others can then open it for reading, which is enough for flock().
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // With a limit of 1 this also shows that the first user's claim ended with its process, though
    // the file stayed.
    EXPECT_EQ(asUser(65534, true), ChildOutcome::passed);
    // A folder owned by another user that is not root is not trusted.
    ASSERT_EQ(::chown(dir.path().c_str(), 65533, 65533), 0);
    EXPECT_FALSE(ProcessorClaims(dir.path()).usable());
}

}  // namespace
