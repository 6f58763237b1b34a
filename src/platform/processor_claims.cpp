/*
 * Claims processors by taking a non-blocking exclusive flock on one file for each. The constructor
 * checks the folder and opens the gate file; without the gate, every later claim fails. Claim
 * files are opened at first need and stay open in files_, while held_ marks the locks this object
 * has. Admission counts and claims under the gate's lock, whereas claimNext goes straight to the
 * processors' own locks.
 */
#include "platform/processor_claims.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace {
// Both are negative, so a test for fd >= 0 rules out either; they differ so that a failed open is
// remembered and not tried again.
constexpr int kUnopened = -2, kUnusable = -1;
constexpr const char* kGateName = "rv417k-cpu-gate";
// O_NONBLOCK keeps the open from waiting on a FIFO of that name; O_CLOEXEC keeps a program started
// by exec from inheriting the descriptor, and the lock with it.
constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

/// An open folder that nobody but root and this user can rearrange: its owner one of them, and
/// writable by others only where it is sticky. -1 otherwise.
int openSafeFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    // Looks at the open descriptor, not the path, so the folder checked is the folder used. With a
    // right owner, mode 1777 passes and 0775 fails: group-writable but not sticky.
    struct stat st {};
    const bool owned = ::fstat(fd, &st) == 0 && (st.st_uid == 0 || st.st_uid == ::geteuid());
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (owned && S_ISDIR(st.st_mode) && (!othersWrite || (st.st_mode & S_ISVTX) != 0)) return fd;
    ::close(fd);
    return -1;
}

/// Opens the claim file `name` for its lock alone, made readable by every user when this call
/// makes it. An existing one is opened without O_CREAT, which the kernel refuses on another
/// user's file in a sticky folder (protected_regular).
int openClaimFile(int folder, const char* name) {
    int fd = ::openat(folder, name, kOpenFlags);
    if (fd < 0 && errno == ENOENT) {
        // O_EXCL fails when another process made the file since the first try; that file is then
        // opened as an existing one.
        fd = ::openat(folder, name, kOpenFlags | O_CREAT | O_EXCL, 0644);
        if (fd >= 0)
            ::fchmod(fd, 0644);  // whatever the umask
        else if (errno == EEXIST)
            fd = ::openat(folder, name, kOpenFlags);
    }
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int flockRetried(int fd, int operation) {
    int r = 0;
    while ((r = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return r;
}

bool inSet(const cpu_set_t& set, int processor) {
    return CPU_ISSET(static_cast<std::size_t>(processor), &set);
}
}  // namespace

std::string ProcessorClaims::systemFolder() {
    const int fd = openSafeFolder("/run/lock");
    if (fd < 0) return "/tmp";
    ::close(fd);
    return "/run/lock";
}

ProcessorClaims::ProcessorClaims(const std::string& folder) {
    files_.fill(kUnopened);
    folder_ = openSafeFolder(folder);
    if (folder_ >= 0) gate_ = openClaimFile(folder_, kGateName);
}

ProcessorClaims::~ProcessorClaims() {
    for (int fd : files_)
        if (fd >= 0) ::close(fd);
    if (gate_ >= 0) ::close(gate_);
    if (folder_ >= 0) ::close(folder_);
}

int ProcessorClaims::fileOf(int processor) {
    int& fd = files_[static_cast<std::size_t>(processor)];
    if (fd == kUnopened) {
        const std::string name = "rv417k-cpu" + std::to_string(processor);
        fd = usable() ? openClaimFile(folder_, name.c_str()) : kUnusable;
        if (fd < 0) fd = kUnusable;
    }
    return fd;
}

bool ProcessorClaims::tryLock(int processor) {
    const int fd = fileOf(processor);
    if (fd < 0 || flockRetried(fd, LOCK_EX | LOCK_NB) != 0) return false;
    held_[static_cast<std::size_t>(processor)] = true;
    return true;
}

cpu_set_t ProcessorClaims::claimable(const cpu_set_t& allowed) {
    cpu_set_t pool;
    CPU_ZERO(&pool);
    for (int p = 0; p < CPU_SETSIZE; ++p)
        if (inSet(allowed, p) && fileOf(p) >= 0) CPU_SET(static_cast<std::size_t>(p), &pool);
    return pool;
}

ProcessorClaims::Admission ProcessorClaims::admit(const cpu_set_t& pool, int limit, int from) {
    Admission a;
    // Without the gate, two transfers counting at once would take each other's trial locks for
    // held processors.
    if (!usable() || flockRetried(gate_, LOCK_EX) != 0) return a;
    for (int step = 0; step < CPU_SETSIZE; ++step) {
        const int p = (std::max(from, 0) + step) % CPU_SETSIZE;
        if (!inSet(pool, p) || held_[static_cast<std::size_t>(p)]) continue;
        if (!tryLock(p)) {
            a.held += fileOf(p) >= 0 ? 1 : 0;
        } else if (a.processor < 0) {
            a.processor = p;
        } else {
            release(p);  // it was free: only counted
        }
    }
    // With pool 0 to 3, `from` 2 and processor 3 held elsewhere, the loop claims 2, counts 3, then
    // locks and frees 0 and 1. A limit of 2 keeps the claim (1 < 2); a limit of 1 gives it back.
    if (a.processor >= 0 && a.held >= limit) {
        release(a.processor);
        a.processor = -1;
    }
    flockRetried(gate_, LOCK_UN);
    return a;
}

int ProcessorClaims::claimNext(const cpu_set_t& pool, int after) {
    for (int step = 1; step <= CPU_SETSIZE; ++step) {
        // A negative `after` starts the search at 0; the last step comes back round to `after`
        // itself.
        const int p = ((after < 0 ? -1 : after) + step) % CPU_SETSIZE;
        if (inSet(pool, p) && !held_[static_cast<std::size_t>(p)] && tryLock(p)) return p;
    }
    return -1;
}

void ProcessorClaims::release(int processor) {
    const auto i = static_cast<std::size_t>(processor);
    if (!held_[i]) return;
    flockRetried(files_[i], LOCK_UN);
    held_[i] = false;
}
