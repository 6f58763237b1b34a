#include "platform/terminal_guardian.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr char kDismissed = 'd';

// Everything but the pipe and the terminal, so that the guardian holds no port, file or pipe
// of the program's open after the program has ended.
void closeOtherDescriptors(std::array<int, 3> keep) {
    std::sort(keep.begin(), keep.end());
    int next = 3;
    for (int fd : keep) {
        if (fd < next) continue;
        if (fd > next) close_range(static_cast<unsigned>(next), static_cast<unsigned>(fd - 1), 0);
        next = fd + 1;
    }
    close_range(static_cast<unsigned>(next), ~0U, 0);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void guard(int pipeFd, int readyFd, const GuardianDuty& duty, const char* ttyName) {
    // Out of the program's process group, deaf to the signals that end a terminal's programs:
    // a hang-up or a kill of the group must not take the guardian along.
    setpgid(0, 0);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
        signal(sig, SIG_IGN);
    writeAll(readyFd, &kDismissed, 1);
    close(readyFd);
    closeOtherDescriptors({pipeFd, duty.ttyFd, duty.outFd});
    char c = 0;
    ssize_t n = 0;
    do n = read(pipeFd, &c, 1);
    while (n < 0 && errno == EINTR);
    if (n == 1 && c == kDismissed) _exit(0);
    giveTerminalBack(duty, ttyName);
    _exit(0);
}

}  // namespace

void giveTerminalBack(const GuardianDuty& duty, const char* ttyName) {
    int fd = duty.ttyFd;
    if (duty.keyboardMode >= 0 && ioctl(fd, KDSKBMODE, duty.keyboardMode) != 0 && errno == EPERM &&
        ttyName != nullptr && *ttyName != '\0') {
        // The console belonged to the program's session, which ended with it: a session of its
        // own makes the console the guardian's controlling terminal, with the right to change it.
        setsid();
        const int again = open(ttyName, O_RDWR);
        if (again >= 0) {
            fd = again;
            ioctl(fd, KDSKBMODE, duty.keyboardMode);
        }
    }
    // Key codes still unread would reach the shell as characters.
    if (duty.keyboardMode >= 0) tcflush(fd, TCIFLUSH);
    const int out = duty.outFd >= 0 ? duty.outFd : fd;
    if (!duty.output.empty()) writeAll(out, duty.output.data(), duty.output.size());
    if (duty.restoreModes) tcsetattr(fd, TCSADRAIN, &duty.modes);
}

TerminalGuardian::~TerminalGuardian() {
    dismiss();
}

bool TerminalGuardian::start(const GuardianDuty& duty) {
    if (running()) return true;
    int fds[2], ready[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    if (pipe2(ready, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    std::array<char, 128> name{};
    if (ttyname_r(duty.ttyFd, name.data(), name.size()) != 0) name[0] = '\0';
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[1]);
        close(ready[0]);
        guard(fds[0], ready[1], duty, name.data());
    }
    close(fds[0]);
    close(ready[1]);
    if (pid < 0) {
        close(fds[1]);
        close(ready[0]);
        return false;
    }
    // Until the guardian is deaf to the signals of the program's group, one of them would end it.
    char c = 0;
    ssize_t n = 0;
    do n = read(ready[0], &c, 1);
    while (n < 0 && errno == EINTR);
    close(ready[0]);
    pid_ = pid;
    pipeFd_ = fds[1];
    return true;
}

void TerminalGuardian::dismissFromSignal() const {
    if (pipeFd_ >= 0) writeAll(pipeFd_, &kDismissed, 1);
}

void TerminalGuardian::dismiss() {
    if (!running()) return;
    writeAll(pipeFd_, &kDismissed, 1);
    close(pipeFd_);
    pipeFd_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}
