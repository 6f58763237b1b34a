#include "platform/linux_speaker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_app.h"

namespace {

TEST(LinuxSpeaker, TakesOnlyInputDevicesThatPlayTones) {
    for (const char* path : {"/dev/null", "/dev/rv417k-no-such-speaker", "/etc/hostname"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(openInputSpeaker(path), nullptr);
    }
}

TEST(LinuxSpeaker, RingsTheTerminalBellWithoutAPcSpeaker) {
    if (std::filesystem::exists("/dev/input")) GTEST_SKIP() << "this machine has input devices";
    FakeTerminal terminal;
    const auto speaker = openSpeaker(&terminal);
    ASSERT_NE(speaker, nullptr);
    speaker->toneOn(1193);
    speaker->toneOff();
    EXPECT_EQ(terminal.beeps, 1);
}

}  // namespace
