/*
 * Forks a child to run the body and carries its string back through a pipe, while the parent reads
 * against a steady-clock deadline. End of file marks the end of the answer, and the exit status
 * then tells a whole answer from a broken one.
 */
#include "support/bounded_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace {

// The child's answer, read until it closes the pipe or the time is up; false at the limit.
bool readUntil(int fd, std::chrono::steady_clock::time_point deadline, std::string* answer) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        // An interrupted poll starts again with the time left worked out anew, so signals do not
        // stretch the limit.
        if (ready < 0) continue;
        if (ready == 0) return false;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // Zero is end of file; a read error gives false, like the time limit, and the caller kills
        // the child.
        if (n <= 0) return n == 0;
        answer->append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::optional<std::string> runWithin(double seconds, const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        const std::string answer = body();
        std::size_t done = 0;
        while (done < answer.size()) {
            // A pipe may take only part of a long answer, so the rest is sent from where it
            // stopped.
            const ssize_t n = ::write(pipeFds[1], answer.data() + done, answer.size() - done);
            if (n <= 0) ::_exit(1);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string answer;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    const bool ended = readUntil(pipeFds[0], deadline, &answer);
    ::close(pipeFds[0]);
    // This must come before waitpid, which would otherwise wait as long as the stuck child does.
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return answer;
}
