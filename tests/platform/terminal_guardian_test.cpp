#include "platform/terminal_guardian.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kGivenBack = "<palette back>";

// A pseudo-terminal whose far side stands for the console.
struct Pty {
    int master = -1, slave = -1;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(grantpt(master), 0);
        EXPECT_EQ(unlockpt(master), 0);
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave, 0);
    }
    ~Pty() {
        close(slave);
        close(master);
    }
    // What arrives within `ms`, or up to `until` if it comes sooner.
    std::string read(int ms, const std::string& until) const {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end && got.find(until) == std::string::npos) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
};

enum class Ending { killed, groupSignalsThenKilled, dismissed };

// A program that starts a guardian for the pty, puts the pty in raw mode and then ends as
// `ending` says.
void runProgram(const Pty& pty, Ending ending) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        close(ready[0]);
        setpgid(0, 0);
        GuardianDuty duty;
        // The terminal as a shell's `<tty >tty` gives it: the input open for reading only.
        duty.ttyFd = ::open(ptsname(pty.master), O_RDONLY | O_NOCTTY);
        duty.outFd = pty.slave;
        duty.output = kGivenBack;
        duty.restoreModes = true;
        tcgetattr(pty.slave, &duty.modes);
        TerminalGuardian guardian;
        if (!guardian.start(duty)) _exit(2);
        termios raw = duty.modes;
        cfmakeraw(&raw);
        tcsetattr(pty.slave, TCSANOW, &raw);
        if (ending == Ending::dismissed) {
            tcsetattr(pty.slave, TCSANOW, &duty.modes);  // the program's own ending
            guardian.dismiss();
            _exit(0);
        }
        (void)!write(ready[1], "r", 1);
        for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    if (ending != Ending::dismissed) {
        ASSERT_EQ(read(ready[0], &c, 1), 1);
    }
    close(ready[0]);
    if (ending == Ending::groupSignalsThenKilled) {
        // A hang-up of the program's process group ends the program, not the guardian.
        kill(-program, SIGHUP);
    }
    kill(program, SIGKILL);
    int status = 0;
    waitpid(program, &status, 0);
}

TEST(TerminalGuardian, GivesTheTerminalBackWhenTheProgramIsKilled) {
    for (Ending ending : {Ending::killed, Ending::groupSignalsThenKilled}) {
        Pty pty;
        runProgram(pty, ending);
        EXPECT_NE(pty.read(5000, kGivenBack).find(kGivenBack), std::string::npos);
        // The modes come after the output: wait for them a little.
        termios after{};
        for (int i = 0; i < 100; ++i) {
            tcgetattr(pty.slave, &after);
            if (after.c_lflag & ICANON) break;
            usleep(20000);
        }
        EXPECT_TRUE(after.c_lflag & ICANON) << "the terminal's modes are given back";
    }
}

TEST(TerminalGuardian, ADismissedGuardianEndsDoingNothing) {
    Pty pty;
    runProgram(pty, Ending::dismissed);
    // The program waited for the guardian's end: nothing can come any more.
    EXPECT_EQ(pty.read(300, kGivenBack), "");
}

TEST(TerminalGuardian, HoldsNoDescriptorOfTheProgramButItsTerminal) {
    Pty pty;
    int held[2];
    ASSERT_EQ(pipe(held), 0);  // a pipe of the program's, as a port or a file would be
    TerminalGuardian guardian;
    GuardianDuty duty;
    duty.ttyFd = pty.slave;
    ASSERT_TRUE(guardian.start(duty));
    close(held[1]);
    // The guardian's copy of the write end would keep this read waiting.
    pollfd p{held[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    char c = 0;
    EXPECT_EQ(read(held[0], &c, 1), 0);
    close(held[0]);
    guardian.dismiss();
    EXPECT_FALSE(guardian.running());
}

}  // namespace
