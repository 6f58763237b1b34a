// A write that must wait for a processor of its own waits before the pager is touched, where an
// ending signal still ends the command at once (the write's own runs hold the signals).

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_run.h"
#include "platform/processor_claims.h"

namespace {

// The test's thread on `set` while it lives, so that the binary it starts inherits it.
class OnProcessors {
  public:
    explicit OnProcessors(const cpu_set_t& set) {
        ::sched_getaffinity(0, sizeof before_, &before_);
        ::sched_setaffinity(0, sizeof set, &set);
    }
    ~OnProcessors() { ::sched_setaffinity(0, sizeof before_, &before_); }
    OnProcessors(const OnProcessors&) = delete;
    OnProcessors& operator=(const OnProcessors&) = delete;

  private:
    cpu_set_t before_{};
};

TEST(ProcessorWaitBinary, ASignalWhileAWriteWaitsForAProcessorEndsItAtOnceWithThePagerUntouched) {
    cpu_set_t all, two;
    ::sched_getaffinity(0, sizeof all, &all);
    CPU_ZERO(&two);
    for (int p = 0; p < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++p)
        if (CPU_ISSET(static_cast<std::size_t>(p), &all)) CPU_SET(static_cast<std::size_t>(p), &two);
    if (CPU_COUNT(&two) < 2) GTEST_SKIP() << "needs two processors";
    // On two processors one transfer runs at a time: one held here (or by another test) makes
    // the write wait.
    ProcessorClaims others(ProcessorClaims::systemFolder());
    if (!others.usable() || others.admit(others.claimable(two), 2).processor < 0)
        GTEST_SKIP() << "no processor claim can be made here";
    ToolFolder dir;
    dir.writeImage("dealer.eeprom", dealerImage(555));
    dir.writeImage("pager.eeprom", factoryImage());
    ToolRun r;
    {
        const OnProcessors onTwo(two);
        ToolProcess p({"write", dir.path("dealer.eeprom"), "/S3"},
                      {"RV417K_LPT1=sim:" + dir.path("pager.eeprom")});
        ASSERT_TRUE(p.awaitErr("waiting for a free processor (", 20)) << p.err();
        const auto signalled = std::chrono::steady_clock::now();
        p.signal(SIGINT);
        r = p.wait();
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
    }
    EXPECT_EQ(r.code, 128 + SIGINT) << r.err;
    EXPECT_EQ(r.err.find("Read"), std::string::npos) << "the pager was read:\n" << r.err;
    EXPECT_TRUE(dir.readImage("pager.eeprom") == factoryImage());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"dealer.eeprom", "pager.eeprom"})) << "no backup";
}

}  // namespace
