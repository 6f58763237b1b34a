/*
 * Puts new contents at a name by filling a temporary file in the same folder and then giving that
 * file the name in one step. A caller goes through beginReplacement, writeReplacement as often as
 * it has bytes, then commitReplacement or abandonReplacement; replaceFile runs that sequence for
 * one buffer. The Replacement carries the descriptor and names between the steps, and an fd of -1
 * with an empty temporary means nothing is left to clean up. gPending lists the temporary files
 * for the signal clean-up, so a path leaves it only once the file is gone from that name.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/signal_cleanup.h"

namespace {

// The temporary files under way, where a signal handler can find and remove them: fixed
// slots, since the handler may not allocate or lock.
constexpr int kPendingSlots = 8;
struct PendingSlot {
    std::atomic<bool> used{false};
    char path[PATH_MAX]{};
};
std::array<PendingSlot, kPendingSlots> gPending;

void removePendingTemporaries() {
    for (PendingSlot& s : gPending)
        if (s.used.load(std::memory_order_acquire)) ::unlink(s.path);
}

// Returns the slot taken, or -1 when none is free or the path with its terminator does not fit.
int rememberPending(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kPendingSlots; ++i) {
        PendingSlot& s = gPending[static_cast<std::size_t>(i)];
        if (s.used.load(std::memory_order_relaxed)) continue;
        std::memcpy(s.path, path.c_str(), path.size() + 1);
        // Set last, with release order: a handler that sees the flag also sees the complete path.
        s.used.store(true, std::memory_order_release);
        return i;
    }
    return -1;  // more than the slots at once: only a signal would leave this one behind
}

void forgetPending(const std::string& path) {
    for (PendingSlot& s : gPending)
        if (s.used.load(std::memory_order_relaxed) && path == s.path)
            s.used.store(false, std::memory_order_release);
}

bool fail(std::string* err, const std::string& name, int error) {
    if (err) *err = name + ": " + std::strerror(error);
    return false;
}

ReplaceOutcome refuse(std::string* err, const std::string& name, ReplaceOutcome why, const char* text) {
    if (err) *err = name + ": " + text;
    return why;
}

// Keeps the slash, so a file name can be appended directly: "out/a.bin" gives "out/", and "a.bin"
// gives "", the current directory.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

// A symbolic link is replaced through: the file it names. One that names nothing stays the
// name itself, so the link, not some file elsewhere, is replaced.
std::string replacementTarget(const std::string& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    // With a null buffer realpath allocates the result, which is freed here after the copy.
    char* real = ::realpath(name.c_str(), nullptr);
    if (!real) return name;
    std::string target = real;
    std::free(real);
    return target;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is a device node, not a file";
}

mode_t newFileMode() {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0666
    // & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A short name that no one can plant in advance: the target's name does not make it longer.
int createTemporary(const std::string& folder, std::string* path) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<unsigned char, 10> random{};
        if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
            for (auto& b : random) b = static_cast<unsigned char>(std::rand());
        }
        std::string candidate = folder + ".rv417k-";
        // The array's size counts the terminating zero, so the modulus is 62: byte 200 picks index
        // 14, the letter o.
        for (unsigned char b : random) candidate += kLetters[b % (sizeof kLetters - 1)];
        // Mode 0600 keeps other users out until beginReplacement sets the final permissions.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *path = candidate;
            return fd;
        }
        // Only a name already taken is worth another try; any other error would repeat, and errno
        // carries it to the caller.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

void syncFolderOf(const std::string& path) {
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The file is in place already; a folder that cannot be synced changes nothing for it.
    (void)::fsync(fd);
    ::close(fd);
}

// Can be called again without effect, since each part is marked as gone once handled. The file is
// unlinked before its slot is freed, so a signal in between still finds the path.
void discard(Replacement& r) {
    if (r.fd >= 0) ::close(r.fd);
    r.fd = -1;
    if (!r.temporary.empty()) {
        ::unlink(r.temporary.c_str());
        forgetPending(r.temporary);
        r.temporary.clear();
    }
}

}  // namespace

ReplaceOutcome beginReplacement(const std::string& name, ReplaceRules rules, Replacement* r,
                                std::string* err) {
    // Registered before the temporary file exists, so the clean-up is in place by the time a slot
    // is filled.
    addSignalCleanup(removePendingTemporaries);
    *r = Replacement{
        .fd = -1, .temporary = {}, .target = replacementTarget(name), .name = name, .rules = rules};
    struct stat st {};
    const bool exists = ::stat(r->target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return refuse(err, name, ReplaceOutcome::notAFile, kindOf(st.st_mode));
    if (rules.mustBeNew) {
        struct stat lst {};
        // lstat sees the link itself, so even a symbolic link that points nowhere counts as an
        // existing name. This is the early answer; link() in commitReplacement decides again at
        // the end.
        if (::lstat(name.c_str(), &lst) == 0)
            return refuse(err, name, ReplaceOutcome::exists, "exists already");
    } else if (exists && !rules.force && ::access(r->target.c_str(), W_OK) != 0) {
        if (errno == EACCES || errno == EROFS)
            return refuse(err, name, ReplaceOutcome::writeProtected, "the file is write-protected");
        fail(err, name, errno);
        return ReplaceOutcome::failed;
    }

    const int fd = createTemporary(folderOf(r->target), &r->temporary);
    if (fd < 0) {
        fail(err, name, errno);
        return ReplaceOutcome::failed;
    }
    r->fd = fd;
    rememberPending(r->temporary);
    // The replacement keeps the old file's permissions and, where allowed, its owner.
    if (exists && !rules.mustBeNew) {
        // The owner comes before the mode, because changing the owner can clear the set-user-ID
        // and set-group-ID bits that fchmod then restores.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Another owner is kept only where the user may give files away.
        }
        (void)::fchmod(fd, st.st_mode & 07777);
    } else {
        (void)::fchmod(fd, newFileMode());
    }
    return ReplaceOutcome::done;
}

// Appends at the descriptor's current position. A failure leaves the temporary file open, and the
// caller must abandon it.
bool writeReplacement(Replacement& r, std::span<const std::uint8_t> bytes, std::string* err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked: if 4096 of 10000 go out, the next round starts at
        // offset 4096 with 5904 left.
        const ssize_t n = ::write(r.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(err, r.name, errno);
        // Treated as a full disk, since going on without progress could loop forever.
        if (n == 0) return fail(err, r.name, ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ReplaceOutcome commitReplacement(Replacement& r, std::string* err) {
    int error = 0;
    // The data is flushed before the name changes, so that after a crash the name does not lead to
    // contents that were never stored. The descriptor is closed even if this fails, and the first
    // error is the one reported.
    if (::fsync(r.fd) != 0) error = errno;
    if (::close(r.fd) != 0 && error == 0) error = errno;
    // Keeps discard from closing the same number a second time.
    r.fd = -1;
    ReplaceOutcome outcome = ReplaceOutcome::failed;
    if (error == 0 && r.rules.mustBeNew) {
        // link() refuses an existing name, where rename() would replace it.
        if (::link(r.temporary.c_str(), r.target.c_str()) != 0) {
            error = errno;
            if (error == EEXIST) outcome = ReplaceOutcome::exists;
        }
    } else if (error == 0 && ::rename(r.temporary.c_str(), r.target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        discard(r);
        if (outcome == ReplaceOutcome::exists) return refuse(err, r.name, outcome, "exists already");
        fail(err, r.name, error);
        return ReplaceOutcome::failed;
    }
    // After link() the file has two names and the temporary one must go; rename() has already
    // taken it away.
    if (r.rules.mustBeNew) ::unlink(r.temporary.c_str());
    forgetPending(r.temporary);
    r.temporary.clear();
    // The new name is an entry in the folder, which needs its own flush to last through a power
    // failure.
    syncFolderOf(r.target);
    return ReplaceOutcome::done;
}

void abandonReplacement(Replacement& r) {
    discard(r);
}

ReplaceOutcome replaceFile(const std::string& name, std::span<const std::uint8_t> bytes, ReplaceRules rules,
                           std::string* err) {
    Replacement r;
    // Anything but done means no temporary file was created, so there is nothing to abandon.
    if (const ReplaceOutcome o = beginReplacement(name, rules, &r, err); o != ReplaceOutcome::done) return o;
    if (!writeReplacement(r, bytes, err)) {
        abandonReplacement(r);
        return ReplaceOutcome::failed;
    }
    return commitReplacement(r, err);
}
