/*
 * Turns a path into a descriptor on a regular file or a refusal naming what stands there.
 * openInputFile looks at the name, opens it, then looks again at the descriptor, with
 * inputKindOfMode sorting both looks. A failure at any of these steps leaves through refused, with
 * no descriptor left open.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

InputFile refused(InputKind kind, int error = 0) {
    return InputFile{.fd = -1, .kind = kind, .error = error};
}

// What a name that stat() cannot follow stands for.
InputFile unfollowable(const std::string& path, int error) {
    if (error == ELOOP) return refused(InputKind::linkLoop, error);
    struct stat own {};
    // stat follows links and lstat does not, so ENOENT there and a link found here mean the target
    // is gone.
    if (error == ENOENT && ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode))
        return refused(InputKind::danglingLink, error);
    return refused(error == ENOENT ? InputKind::missing : InputKind::unopenable, error);
}

}  // namespace

InputFile openInputFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return unfollowable(path, errno);
    if (const InputKind kind = inputKindOfMode(st.st_mode); kind != InputKind::plain) return refused(kind);
    // With O_NONBLOCK a FIFO opens at once even without a writer; O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP ? unfollowable(path, errno)
                                                 : refused(InputKind::unopenable, errno);
    // Checked again on what was opened: the name may have changed since it was looked at.
    if (::fstat(fd, &st) != 0 || inputKindOfMode(st.st_mode) != InputKind::plain) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(fd);
        // A failed fstat leaves the regular mode of the first look in st, so its errno is the
        // reason; otherwise the new mode names the kind.
        return S_ISREG(st.st_mode) ? refused(InputKind::unopenable, error)
                                   : refused(inputKindOfMode(st.st_mode));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return InputFile{.fd = fd, .kind = InputKind::plain, .error = 0};
}

InputKind inputKindOfMode(unsigned mode) {
    if (S_ISREG(mode)) return InputKind::plain;
    if (S_ISDIR(mode)) return InputKind::folder;
    if (S_ISFIFO(mode)) return InputKind::fifo;
    if (S_ISSOCK(mode)) return InputKind::socket;
    // Whatever matched no test above lands here, character and block devices alike.
    return InputKind::device;
}

std::string notAFileReason(InputKind kind) {
    switch (kind) {
        case InputKind::folder:
            return "is a folder, not a file";
        case InputKind::fifo:
            return "is a FIFO, not a file";
        case InputKind::socket:
            return "is a socket, not a file";
        case InputKind::device:
            return "is a device node, not a file";
        case InputKind::linkLoop:
            return "is a loop of symbolic links, not a file";
        case InputKind::danglingLink:
            return "is a symbolic link to nothing";
        default:
            return "";
    }
}
