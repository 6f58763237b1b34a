// One pager, one program at a time; and a pager whose file cannot be stored says why.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "link/link_timing.h"
#include "link/port_choice.h"
#include "link/write_protocol.h"
#include "platform/port_table.h"
#include "sim/pager_file.h"
#include "sim/sim_port_lines.h"
#include "support/child_run.h"
#include "support/scratch_folder.h"
#include "support/test_app.h"
#include "support/virtual_clock.h"

namespace {

// Two SimPortLines in one process can stand for two programs because flock ties a lock to the
// opened file, not to the process: each claim opens the file for itself.
TEST(SimulatedPagerFile, IsHeldByOneRunAtATime) {
    ScratchFolder folder;
    VirtualClock clock;
    SimPortLines first(&clock, PagerFault::none, 0, folder.path() + "/pager.eeprom");
    SimPortLines second(&clock, PagerFault::none, 0, folder.path() + "/pager.eeprom");
    std::string err;
    ASSERT_TRUE(first.claim(&err)) << err;  // creates the file
    EXPECT_FALSE(second.claim(&err));
    EXPECT_EQ(err, folder.path() + "/pager.eeprom: in use by another program");

    // A write that replaced the file is stored before the lock goes; the next run has it.
    first.pager().eeprom[0x10] ^= 0x01;
    // The byte is changed by hand, without a transfer, so the flag has to be set for release to
    // store it.
    first.pager().eepromChanged = true;
    const PagerEeprom written = first.pager().eeprom;
    ASSERT_TRUE(first.release(&err)) << err;
    ASSERT_TRUE(second.claim(&err)) << err;
    EXPECT_EQ(second.pager().eeprom, written);
    EXPECT_FALSE(first.claim(&err)) << "the lock follows the file that now stands at the name";
    ASSERT_TRUE(second.release(&err)) << err;

    // Another program holding the file.
    const int other = ::open("pager.eeprom", O_RDONLY);
    // The relative name reaches the same file, as the scratch folder is the current directory
    // here. Closing the descriptor drops the lock, after which the claim works.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_FALSE(first.claim(&err));
    ::close(other);
    EXPECT_TRUE(first.claim(&err)) << err;
    EXPECT_TRUE(first.release(&err)) << err;
}

TEST(SimulatedPagerFile, AFifoIsRefusedAtOnceInsteadOfWaitedOn) {
    ScratchFolder folder;
    // A plain open of a FIFO for reading waits until a writer comes, and none does here, so a
    // wrong order of checks would show as a hanging test.
    ASSERT_EQ(::mkfifo("pager.eeprom", 0644), 0);
    PagerEeprom eeprom{};
    std::string err;
    EXPECT_FALSE(loadPagerFile("pager.eeprom", &eeprom, &err));
    EXPECT_EQ(err, "pager.eeprom: is a FIFO, not a file; a pager EEPROM file must be a plain file");
}

TEST(SimulatedPagerFile, AWriteWhoseFileCannotBeStoredFailsWithTheReason) {
    ScratchFolder folder;
    const std::string file = folder.path() + "/pager.eeprom";
    PagerEeprom factory{};
    std::string err;
    // The folder is empty, so this load also creates the file, before any limit applies.
    ASSERT_TRUE(loadPagerFile(file, &factory, &err)) << err;
    // The limit and the ignored signal belong to the process; in a child they end with it and
    // cannot disturb later tests.
    const ChildOutcome outcome = runInChild([&file] {
        // The file is there; a new one of 256 bytes cannot be made under the limit.
        std::signal(SIGXFSZ, SIG_IGN);
        // 100 bytes are fewer than the 256 of an EEPROM. With SIGXFSZ ignored, the write beyond
        // the limit returns an error instead of ending the child, which yields the reason text.
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kChildSkip);
        TestApp t;
        PortTable ports;
        ports.ports[0] =
            PortEntry{.address = 0x0378,
                      .lines = std::make_unique<SimPortLines>(&t.clock, PagerFault::none, 0, file),
                      .name = "sim"};
        t->platform.ports = &ports;
        t.start();
        t->working[0x10] ^= 0x01;
        writeCommand(*t, nullptr);
        EXPECT_EQ(t->link.state, LinkState::failed);
        EXPECT_EQ(t->focus.handler, transferFailedHandler) << "the failure box waits";
        EXPECT_EQ(std::string(linkPortError(*t)),
                  "LPT1: cannot store the pager's EEPROM: " + file + ": File too large");
    });
    EXPECT_EQ(outcome, ChildOutcome::passed);
    // Neither a partial new file nor a damaged old one may remain.
    EXPECT_EQ(ScratchFolder::listNames(), "pager.eeprom");
    PagerEeprom after{};
    ASSERT_TRUE(loadPagerFile(file, &after, &err));
    EXPECT_EQ(after, factory);
}

}  // namespace
