#include "platform/file_replace.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/name_walk.h"
#include "platform/pending_temporaries.h"

namespace {

bool fail(std::string* err, const std::string& name, int error) {
    if (err) *err = name + ": " + std::strerror(error);
    return false;
}

ReplaceOutcome refuse(std::string* err, const std::string& name, ReplaceOutcome why, const char* text) {
    if (err) *err = name + ": " + text;
    return why;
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
std::string temporaryName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::array<unsigned char, 10> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        for (auto& b : random) b = static_cast<unsigned char>(std::rand());
    }
    std::string name = ".rv417k-";
    for (unsigned char b : random) name += kLetters[b % (sizeof kLetters - 1)];
    return name;
}

// The signals held off while a temporary name comes or goes, so that a handler never meets a
// name that is on the disk and not in its list.
class SignalsHeldOff {
  public:
    SignalsHeldOff() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeldOff() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeldOff(const SignalsHeldOff&) = delete;
    SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

  private:
    sigset_t before_{};
};

// Where the file system has no O_TMPFILE: a named temporary file from the start.
int createNamedTemporary(Replacement& r) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = temporaryName();
        const SignalsHeldOff held;
        const int fd =
            ::openat(r.folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            r.temporary = candidate;
            rememberPendingTemporary(r.folder, candidate.c_str());
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// A file without a name where the file system has them and the process can link one later.
int openTemporary(Replacement& r) {
    static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    if (canLink) {
        const int fd = ::openat(r.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    }
    return createNamedTemporary(r);
}

// Gives the file without a name a name in the folder: EEXIST when one stands there.
int linkAnonymous(int fd, int folder, const char* entry) {
    if (::linkat(fd, "", folder, entry, AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // AT_EMPTY_PATH wants a capability that /proc's link to the descriptor does not.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, proc.c_str(), folder, entry, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int linkUnderTemporaryName(Replacement& r) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = temporaryName();
        const SignalsHeldOff held;
        const int error = linkAnonymous(r.fd, r.folder, candidate.c_str());
        if (error == 0) {
            r.temporary = candidate;
            rememberPendingTemporary(r.folder, candidate.c_str());
        }
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

void dropTemporaryName(Replacement& r, bool unlink) {
    if (r.temporary.empty()) return;
    const SignalsHeldOff held;
    if (unlink) ::unlinkat(r.folder, r.temporary.c_str(), 0);
    forgetPendingTemporary(r.folder, r.temporary.c_str());
    r.temporary.clear();
}

void closeFolder(Replacement& r) {
    if (r.folder >= 0) ::close(r.folder);
    r.folder = -1;
}

void discard(Replacement& r) {
    if (r.fd >= 0) ::close(r.fd);
    r.fd = -1;
    dropTemporaryName(r, true);
    closeFolder(r);
}

// What stands at the entry, by the rules.
ReplaceOutcome checkEntry(const Replacement& r, const struct stat& st, std::string* err) {
    if (!r.replaces) return ReplaceOutcome::done;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return refuse(err, r.name, ReplaceOutcome::notAFile, kindOf(st.st_mode));
    if (r.rules.mustBeNew) return refuse(err, r.name, ReplaceOutcome::exists, "exists already");
    if (S_ISREG(st.st_mode) && !r.rules.force && ::faccessat(r.folder, r.entry.c_str(), W_OK, 0) != 0) {
        if (errno == EACCES || errno == EROFS)
            return refuse(err, r.name, ReplaceOutcome::writeProtected, "the file is write-protected");
        fail(err, r.name, errno);
        return ReplaceOutcome::failed;
    }
    return ReplaceOutcome::done;
}

// The new file takes the entry's name: linked straight to it when nothing stood there, else
// renamed over it from its temporary name. 0 or the error; EEXIST when a new file was wanted.
int putInPlace(Replacement& r) {
    const bool anonymous = r.temporary.empty();
    if (anonymous && (!r.replaces || r.rules.mustBeNew)) {
        const int error = linkAnonymous(r.fd, r.folder, r.entry.c_str());
        // A name that came meanwhile is replaced as any other, unless the file must be new.
        if (error != EEXIST || r.rules.mustBeNew) return error;
    }
    if (anonymous)
        if (const int error = linkUnderTemporaryName(r)) return error;
    if (r.rules.mustBeNew) {
        // link() refuses an existing name, where rename() would replace it.
        if (::linkat(r.folder, r.temporary.c_str(), r.folder, r.entry.c_str(), 0) != 0) return errno;
        dropTemporaryName(r, true);
        return 0;
    }
    if (::renameat(r.folder, r.temporary.c_str(), r.folder, r.entry.c_str()) != 0) return errno;
    dropTemporaryName(r, false);
    return 0;
}

}  // namespace

ReplaceOutcome beginReplacement(const std::string& name, ReplaceRules rules, Replacement* r,
                                std::string* err) {
    *r = Replacement{.fd = -1,
                     .folder = -1,
                     .entry = {},
                     .temporary = {},
                     .replaces = false,
                     .name = name,
                     .rules = rules};
    WalkedName walked;
    // A file that must be new is never made through a link: one at the name is taken.
    const WalkRules walk{.danglingLinkIsTheEntry = true, .lastLinkIsTheEntry = rules.mustBeNew};
    switch (walkName(name, walk, &walked, err)) {
        case WalkOutcome::done:
            break;
        case WalkOutcome::linkNotFollowed:
            return ReplaceOutcome::linkNotFollowed;
        case WalkOutcome::failed:
            return ReplaceOutcome::failed;
    }
    r->folder = walked.folder;
    r->entry = walked.entry;
    r->replaces = walked.exists;
    if (const ReplaceOutcome o = checkEntry(*r, walked.st, err); o != ReplaceOutcome::done) {
        closeFolder(*r);
        return o;
    }
    r->fd = openTemporary(*r);
    if (r->fd < 0) {
        fail(err, name, errno);
        closeFolder(*r);
        return ReplaceOutcome::failed;
    }
    // The replacement keeps the old file's permissions and, where allowed, its owner.
    if (r->replaces && S_ISREG(walked.st.st_mode)) {
        if (::fchown(r->fd, walked.st.st_uid, walked.st.st_gid) != 0) {
            // Another owner is kept only where the user may give files away.
        }
        (void)::fchmod(r->fd, walked.st.st_mode & 07777);
    } else {
        (void)::fchmod(r->fd, newFileMode());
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
    int error = ::fsync(r.fd) != 0 ? errno : 0;
    // A named temporary file is closed before it takes the name; one without a name can only
    // be linked while it is open (its data is on the disk already: fsync).
    if (!r.temporary.empty() && ::close(r.fd) != 0 && error == 0) error = errno;
    if (!r.temporary.empty()) r.fd = -1;
    if (error == 0) error = putInPlace(r);
    if (error != 0) {
        discard(r);
        if (error == EEXIST && r.rules.mustBeNew)
            return refuse(err, r.name, ReplaceOutcome::exists, "exists already");
        fail(err, r.name, error);
        return ReplaceOutcome::failed;
    }
    if (r.fd >= 0) ::close(r.fd);
    r.fd = -1;
    syncFolder(r.folder);
    closeFolder(r);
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
