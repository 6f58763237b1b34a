/*
 * Makes the things that can stand at a file's name, and lists them with labels for tests to loop
 * over. linkedKind is the base of the rest: isLink, notAFileText and plantFileKind all ask it
 * where a link leads, so a new kind of link needs its case there. A failed system call ends in an
 * exception carrying errno's text.
 */
#include "support/file_kinds.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

constexpr FileKindCase kKinds[] = {
    {"a plain file", FileKind::plain},
    {"nothing", FileKind::missing},
    {"a folder", FileKind::folder},
    {"a FIFO", FileKind::fifo},
    {"a socket", FileKind::socket},
    {"a device (/dev/null)", FileKind::device},
    {"a loop of symbolic links", FileKind::linkLoop},
    {"a symbolic link to nothing", FileKind::danglingLink},
    {"a link to a plain file", FileKind::linkToPlain},
    {"a link to a folder", FileKind::linkToFolder},
    {"a link to a FIFO", FileKind::linkToFifo},
    {"a link to a socket", FileKind::linkToSocket},
    {"a link to /dev/null", FileKind::linkToDevice},
};

void must(bool done, const std::string& what) {
    if (!done) throw std::runtime_error("cannot make " + what + ": " + std::strerror(errno));
}

// A socket file stays when its socket is closed: only its kind matters here.
void makeSocket(const std::string& path) {
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    must(sock >= 0, "a socket");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, to leave room for the terminating zero that the copy below includes: where
    // sun_path has 108 bytes, as on Linux, the longest path is 107.
    must(path.size() < sizeof addr.sun_path, "a socket at a name that long: " + path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // The result is kept rather than checked at once, so that the socket is closed before must can
    // throw.
    const bool bound = ::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(sock);
    must(bound, path);
}

}  // namespace

std::span<const FileKindCase> fileKinds() {
    return kKinds;
}

FileKind linkedKind(FileKind kind) {
    switch (kind) {
        case FileKind::linkToPlain:
            return FileKind::plain;
        case FileKind::linkToFolder:
            return FileKind::folder;
        case FileKind::linkToFifo:
            return FileKind::fifo;
        case FileKind::linkToSocket:
            return FileKind::socket;
        case FileKind::linkToDevice:
            return FileKind::device;
        // Loops and dangling links come back unchanged too, since they lead to no kind of thing.
        default:
            return kind;
    }
}

bool isLink(FileKind kind) {
    // A link with a target differs from its linkedKind; the two without one do not, and have to be
    // named.
    return linkedKind(kind) != kind || kind == FileKind::linkLoop || kind == FileKind::danglingLink;
}

std::string notAFileText(FileKind kind) {
    // Links are described by their target: linkToFifo gives the FIFO text.
    switch (linkedKind(kind)) {
        case FileKind::folder:
            return "is a folder, not a file";
        case FileKind::fifo:
            return "is a FIFO, not a file";
        case FileKind::socket:
            return "is a socket, not a file";
        case FileKind::device:
            return "is a device node, not a file";
        case FileKind::linkLoop:
            return "is a loop of symbolic links, not a file";
        case FileKind::danglingLink:
            return "is a symbolic link to nothing";
        default:
            return "";
    }
}

bool plantableAtAnyName(FileKind kind) {
    return kind != FileKind::device;
}

std::string plantFileKind(FileKind kind, const std::string& path, const std::string& content) {
    switch (kind) {
        case FileKind::plain:
            must(static_cast<bool>(std::ofstream(path, std::ios::binary) << content), path);
            break;
        case FileKind::missing:
            break;
        case FileKind::folder:
            must(::mkdir(path.c_str(), 0755) == 0, path);
            break;
        case FileKind::fifo:
            must(::mkfifo(path.c_str(), 0644) == 0, path);
            break;
        case FileKind::socket:
            makeSocket(path);
            break;
        case FileKind::device:
            // Nothing is made at path, so callers must use the returned name.
            return "/dev/null";
        case FileKind::linkLoop:
            // With an absolute path the link points at itself, and following it fails with ELOOP.
            must(::symlink(path.c_str(), path.c_str()) == 0, path);
            break;
        case FileKind::danglingLink:
            must(::symlink((path + ".nowhere").c_str(), path.c_str()) == 0, path);
            break;
        default: {
            const FileKind target = linkedKind(kind);
            // For linkToFifo at "x" this makes a FIFO "x.target" and then links x to it. For
            // linkToDevice the call returns /dev/null, so x links there and no "x.target" appears.
            const std::string made = plantFileKind(target, path + ".target", content);
            must(::symlink(made.c_str(), path.c_str()) == 0, path);
        }
    }
    return path;
}
