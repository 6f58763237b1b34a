/*
 * Checks which paths count as a tone-playing input device, the fallback to the terminal bell, and
 * the silencing of a sounding tone by the signal cleanups. The last needs no sound hardware: a
 * non-blocking pipe takes the device's place, and tonesWritten() decodes the events at its read
 * end.
 */
#include "platform/linux_speaker.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/signal_cleanup.h"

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
    const auto speaker = openSpeaker(terminal);
    ASSERT_NE(speaker, nullptr);
    speaker->toneOn(1193);
    speaker->toneOff();
    EXPECT_EQ(terminal.beeps, 1);
}

/// The tone values written to a pipe that stands for the speaker device, since the last call.
std::vector<int> tonesWritten(int readFd) {
    std::vector<int> tones;
    input_event ev{};
    // The loop ends when the drained pipe makes read() fail; on a blocking pipe it would hang
    // while the write end is open.
    while (::read(readFd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev)) {
        if (ev.type == EV_SND && ev.code == SND_TONE) tones.push_back(ev.value);
    }
    return tones;
}

TEST(LinuxSpeaker, ASignalThatEndsTheProgramSilencesATone) {
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
    {
        const auto speaker = adoptInputSpeaker(pipeFds[1]);
        speaker->toneOn(1193);
        runSignalCleanups();  // what the terminal's handler does first
        EXPECT_EQ(tonesWritten(pipeFds[0]), (std::vector<int>{1000, 0}));
        runSignalCleanups();  // silenced once is enough
        EXPECT_TRUE(tonesWritten(pipeFds[0]).empty());

        speaker->toneOn(597);
        speaker->toneOff();
        runSignalCleanups();  // nothing sounds: nothing to stop
        // The device gets hertz, the PC timer's clock of about 1193182 Hz over the divisor: 1193
        // gives 1000, 597 gives 1998.
        EXPECT_EQ(tonesWritten(pipeFds[0]), (std::vector<int>{1998, 0}));
    }
    ::close(pipeFds[0]);
}

}  // namespace
