// The session's write of one pager, as a series uses it: the image set after the read before
// write (once the pager's serial number is known), and whether the write run reached its data
// phase, which decides whether the pager may hold the cap code it was given.

#include "image_tool/pager_session.h"

#include <gtest/gtest.h>

#include <sstream>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "sim/sim_port_lines.h"

namespace {

TEST(PagerSessionWrite, TheImageSetAfterTheReadIsWrittenAndTheRunSaysWhetherItsDataPhaseBegan) {
    struct Case {
        const char* label;
        PagerFault fault;  ///< put on the pager between the read before write and the write run
        LinkOutcome outcome;
        bool dataPhaseBegan;
        bool holdsNewCapCode;
    };
    static const Case kCases[] = {
        {"taken in full", PagerFault::none, LinkOutcome::ok, true, true},
        {"no answer to the write's start", PagerFault::noAnswer, LinkOutcome::noAnswer, false, false},
        {"no wake for the write", PagerFault::noWake, LinkOutcome::noAnswer, false, false},
        {"no acknowledge of the first data bit", PagerFault::stopAck, LinkOutcome::noAnswer, true, false},
        {"acknowledged and not kept", PagerFault::noRetain, LinkOutcome::differs, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        LinkTool t;
        t.putPager(factoryPager(4242));
        PagerSession session;
        std::ostringstream progress;
        std::string err;
        ASSERT_TRUE(session.open(t.env, LinkSwitches{.portIndex = 0, .speedIndex = 2}, progress,
                                 Verbosity::quiet, false, &err))
            << err;
        std::uint32_t serialSeen = 0;
        SessionWriteRequest request;
        request.image = dealerImage(500'000);
        request.beforeWrite = [&](const CodeplugImage& pager, bool accepted, CodeplugImage* image,
                                  std::string*) {
            EXPECT_TRUE(accepted);
            serialSeen = readSerialNumber(pager);
            writeCapCodeAddress(*image, 0, 0, 500'000 + serialSeen);
            static_cast<SimPortLines*>(session.ports().lines(0))->pager().setFault(c.fault, 0);
            return LinkOutcome::ok;
        };
        SessionWriteResult result;
        EXPECT_EQ(session.writeImage(request, &result, &err), c.outcome) << err;
        EXPECT_EQ(serialSeen, 4242u);
        EXPECT_TRUE(result.writeBegan);
        EXPECT_EQ(result.dataPhaseBegan, c.dataPhaseBegan);
        EXPECT_EQ(readCapCode(result.written, 0, 0).address, 504'242u);
        EXPECT_EQ(readCapCode(t.pager(), 0, 0).address == 504'242u, c.holdsNewCapCode);
    }
}

}  // namespace
