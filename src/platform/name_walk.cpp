#include "platform/name_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

#include "platform/input_file.h"

namespace {

constexpr int kMostLinks = 40;  // as many as the kernel follows in one name

struct Walk {
    WalkRules rules;
    int folder = -1;                ///< the folder the next name is looked up in
    std::deque<std::string> names;  ///< the names still to walk
    int links = 0;
    // The walked name's own last entry when it is a link: the entry, for a link that points
    // nowhere.
    int linkFolder = -1;
    std::string linkEntry;
    struct stat linkStat {};
};

enum class Step { next, end, linkRefused, failed };

// A name that ends in '/' (or is "/") must lead to a folder: its last name is then ".".
std::deque<std::string> namesOf(const std::string& path) {
    std::deque<std::string> out;
    std::string part;
    for (const char c : path) {
        if (c != '/') {
            part += c;
        } else if (!part.empty()) {
            out.push_back(part);
            part.clear();
        }
    }
    if (!part.empty())
        out.push_back(part);
    else if (!path.empty())
        out.emplace_back(".");
    return out;
}

void moveTo(Walk& w, int folder) {
    if (w.folder >= 0) ::close(w.folder);
    w.folder = folder;
}

// The kernel's rule (protected_symlinks): in a sticky, world-writable folder a link is followed
// only when it belongs to the user or to the folder's owner.
bool mayFollow(int folder, const struct stat& link) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return false;
    if ((st.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

std::string folderText(int folder) {
    const std::string proc = "/proc/self/fd/" + std::to_string(folder);
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlink(proc.c_str(), text.data(), text.size());
    if (n <= 0) return {};
    text.resize(static_cast<std::size_t>(n));
    return text;
}

Step followLink(Walk& w, int link, const struct stat& st, const std::string& name, bool last, int* error) {
    if (!mayFollow(w.folder, st)) return Step::linkRefused;
    if (++w.links > kMostLinks) {
        *error = ELOOP;
        return Step::failed;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(link, "", target.data(), target.size());
    if (n <= 0) {
        *error = n < 0 ? errno : ENOENT;
        return Step::failed;
    }
    target.resize(static_cast<std::size_t>(n));
    if (last && w.linkFolder < 0) {
        w.linkFolder = ::fcntl(w.folder, F_DUPFD_CLOEXEC, 0);
        w.linkEntry = name;
        w.linkStat = st;
    }
    if (target[0] == '/') {
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) {
            *error = errno;
            return Step::failed;
        }
        moveTo(w, root);
    }
    std::deque<std::string> more = namesOf(target);
    w.names.insert(w.names.begin(), more.begin(), more.end());
    return Step::next;
}

Step endAt(const std::string& name, bool exists, const struct stat& st, WalkedName* out) {
    out->entry = name;
    out->exists = exists;
    out->st = st;
    return Step::end;
}

Step stepName(Walk& w, WalkedName* out, int* error) {
    const std::string name = w.names.front();
    w.names.pop_front();
    const bool last = w.names.empty();
    struct stat st {};
    if (name == "." || name == "..") {
        const int fd = ::openat(w.folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || (last && ::fstat(fd, &st) != 0)) {
            *error = errno;
            if (fd >= 0) ::close(fd);
            return Step::failed;
        }
        if (last) {
            ::close(fd);
            return endAt(name, true, st, out);
        }
        moveTo(w, fd);
        return Step::next;
    }
    const int fd = ::openat(w.folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && last) return endAt(name, false, st, out);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        *error = errno;
        if (fd >= 0) ::close(fd);
        return Step::failed;
    }
    const bool follow = S_ISLNK(st.st_mode) && !(last && w.rules.lastLinkIsTheEntry);
    if (S_ISLNK(st.st_mode) || last || !S_ISDIR(st.st_mode)) {
        const Step step = follow ? followLink(w, fd, st, name, last, error)
                          : last ? endAt(name, true, st, out)
                                 : (*error = ENOTDIR, Step::failed);
        ::close(fd);
        return step;
    }
    moveTo(w, fd);
    return Step::next;
}

// A link at the end that points nowhere: the link itself, when the rules say so.
bool endAtDanglingLink(Walk& w, WalkRules rules, Step step, int error, WalkedName* out) {
    const bool dangling = (step == Step::end && !out->exists) ||
                          (step == Step::failed && (error == ENOENT || error == ENOTDIR));
    if (!rules.danglingLinkIsTheEntry || w.linkFolder < 0 || !dangling) return false;
    moveTo(w, w.linkFolder);
    w.linkFolder = -1;
    endAt(w.linkEntry, true, w.linkStat, out);
    return true;
}

WalkOutcome refuse(std::string* err, const std::string& name, const std::string& folder) {
    if (err)
        *err = name + ": a symbolic link in a shared folder" + (folder.empty() ? "" : " (" + folder + ")") +
               " that belongs to another user; not followed";
    return WalkOutcome::linkNotFollowed;
}

}  // namespace

WalkOutcome walkName(const std::string& name, WalkRules rules, WalkedName* out, std::string* err) {
    *out = WalkedName{};
    Walk w;
    w.rules = rules;
    w.names = namesOf(name);
    int error = w.names.empty() ? ENOENT : 0;
    Step step = error != 0 ? Step::failed : Step::next;
    if (step == Step::next) {
        w.folder = ::open(name[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (w.folder < 0) error = errno, step = Step::failed;
    }
    while (step == Step::next) step = w.names.empty() ? Step::end : stepName(w, out, &error);
    if (endAtDanglingLink(w, rules, step, error, out)) step = Step::end;
    if (w.linkFolder >= 0) ::close(w.linkFolder);
    WalkOutcome outcome = WalkOutcome::done;
    if (step == Step::linkRefused) {
        outcome = refuse(err, name, folderText(w.folder));
    } else if (step == Step::failed) {
        if (err)
            *err =
                name + ": " + (error == ELOOP ? notAFileReason(InputKind::linkLoop) : std::strerror(error));
        outcome = WalkOutcome::failed;
    }
    if (outcome != WalkOutcome::done) {
        moveTo(w, -1);
        *out = WalkedName{};
        errno = outcome == WalkOutcome::linkNotFollowed ? EACCES : error;
        return outcome;
    }
    out->folder = w.folder;
    return outcome;
}

void closeWalkedName(WalkedName& walked) {
    if (walked.folder >= 0) ::close(walked.folder);
    walked.folder = -1;
}

void syncFolder(int folder) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

namespace {

// What stands at a log's name must be a plain file: a FIFO would hold the program until a
// reader came, and opening a device may act on it. A folder is left to the open, whose EISDIR
// says so.
bool appendableEntry(const WalkedName& walked, const std::string& name, std::string* refusal) {
    if (!walked.exists || S_ISREG(walked.st.st_mode) || S_ISDIR(walked.st.st_mode)) return true;
    *refusal = name + " " + notAFileReason(inputKindOfMode(walked.st.st_mode));
    return false;
}

// Checked again on what was opened (without blocking, so that a FIFO swapped in meanwhile
// cannot hold it), then made to block as a file does.
int plainFileOnly(int fd, const std::string& name, std::string* refusal) {
    struct stat st {};
    if (fd < 0) return fd;
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        *refusal = name + " " + notAFileReason(inputKindOfMode(st.st_mode));
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

int openForAppend(const std::string& name, bool* created, std::string* refusal) {
    *created = false;
    WalkedName walked;
    std::string err;
    const WalkOutcome o = walkName(name, WalkRules{}, &walked, &err);
    if (o == WalkOutcome::linkNotFollowed) *refusal = err;
    if (o != WalkOutcome::done) return -1;
    if (!appendableEntry(walked, name, refusal)) {
        closeWalkedName(walked);
        errno = EINVAL;
        return -1;
    }
    // The walk followed every link: one that stands at the entry now came after it.
    constexpr int kFlags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::openat(walked.folder, walked.entry.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        *created = true;
        syncFolder(walked.folder);
    } else if (errno == EEXIST) {
        fd = ::openat(walked.folder, walked.entry.c_str(), kFlags);
    }
    fd = plainFileOnly(fd, name, refusal);
    const int error = errno;
    closeWalkedName(walked);
    errno = error;
    return fd;
}
