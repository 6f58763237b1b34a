#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "platform/input_file.h"

namespace {
constexpr std::size_t kMaxNameLength = 12;

bool fail(std::string* err, std::string_view what, int error) {
    if (err) *err = std::string(what) + ": " + std::strerror(error);
    return false;
}

// Names are UTF-8 on the disk and code page 437 above this class (on the screen, in the
// Name box). A name crosses only where each of its characters has a code of its own, so
// that a listed name leads back to the same file.

// The listed form of a name from the disk; false when it does not convert or is longer
// than 12 characters (it could not be opened from the 12 cells of a slot).
bool cp437Name(std::string_view utf8, FoundEntry* entry) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> u = nextUtf8(utf8, &i);
        if (!u) return false;
        // A look-alike (Greek beta for the sharp s) would come back as another name.
        const std::optional<std::uint8_t> c = cp437FromUnicode(*u);
        if (!c || unicodeFromCp437(*c) != *u || length == kMaxNameLength) return false;
        entry->name[length++] = static_cast<char>(*c);
    }
    entry->name[length] = 0;
    return true;
}

// The disk form of a name the logic gives.
std::string utf8Name(const char* cp437) {
    std::string out;
    for (const auto* s = reinterpret_cast<const unsigned char*>(cp437); *s; ++s)
        appendUtf8(out, unicodeFromCp437(*s));
    return out;
}

// "*.*" matches every name, as it does in DOS, also names without a dot.
bool matchesPattern(const char* pattern, const char* name) {
    if (std::strcmp(pattern, "*.*") == 0) return true;
    return fnmatch(pattern, name, FNM_CASEFOLD) == 0;
}

// "." and ".." head the directories; then name order without regard to case.
int orderRank(const FoundEntry& e) {
    if (std::strcmp(e.name.data(), ".") == 0) return 0;
    if (std::strcmp(e.name.data(), "..") == 0) return 1;
    return e.attributes & kFileAttrDirectory ? 2 : 3;
}

bool comesBefore(const FoundEntry& a, const FoundEntry& b) {
    const int ra = orderRank(a), rb = orderRank(b);
    if (ra != rb) return ra < rb;
    const int folded = strcasecmp(a.name.data(), b.name.data());
    if (folded != 0) return folded < 0;
    return std::strcmp(a.name.data(), b.name.data()) < 0;
}

// The existing entry a name stands for: itself when it exists, else the first entry (in
// byte order) that equals it without regard to case, else the name as given.
std::string resolveName(const char* name) {
    struct stat st;
    if (lstat(name, &st) == 0 || std::strchr(name, '/')) return name;
    std::string best;
    if (DIR* dir = opendir(".")) {
        while (const dirent* e = readdir(dir)) {
            if (strcasecmp(e->d_name, name) == 0 && (best.empty() || best > e->d_name)) best = e->d_name;
        }
        closedir(dir);
    }
    return best.empty() ? std::string(name) : best;
}

}  // namespace

PosixFileSystem::~PosixFileSystem() {
    while (!created_.empty()) discardFile(created_.back().fd);
}

bool PosixFileSystem::findFirst(const char* pattern, std::uint8_t attributeMask, FoundEntry* found) {
    results_.clear();
    next_ = 0;
    DIR* dir = opendir(".");
    if (!dir) {
        // A folder that may be entered but not read still has its way back up.
        if (attributeMask & kFileAttrDirectory) reportParentsOfUnreadable();
        return findNext(found);
    }
    const std::string utf8Pattern = utf8Name(pattern);
    while (const dirent* e = readdir(dir)) {
        FoundEntry entry;
        if (!cp437Name(e->d_name, &entry)) continue;
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0) continue;
        const bool isDirectory = S_ISDIR(st.st_mode);
        if (isDirectory ? !(attributeMask & kFileAttrDirectory) : !S_ISREG(st.st_mode)) continue;
        if (!matchesPattern(utf8Pattern.c_str(), e->d_name)) continue;
        entry.attributes = isDirectory ? kFileAttrDirectory : 0;
        results_.push_back(entry);
    }
    closedir(dir);
    std::sort(results_.begin(), results_.end(), comesBefore);
    return findNext(found);
}

bool PosixFileSystem::findNext(FoundEntry* found) {
    if (next_ >= results_.size()) return false;
    *found = results_[next_++];
    return true;
}

bool PosixFileSystem::changeDirectory(const char* name, std::string* err) {
    const std::string path = utf8Name(name);
    if (chdir(path.c_str()) != 0) return fail(err, path, errno);
    return true;
}

bool PosixFileSystem::openFile(const char* name, FileHandle* file, std::string* err) {
    const std::string path = resolveName(utf8Name(name).c_str());
    // Looked at first and opened without blocking: a FIFO of that name must not hang the program.
    const InputFile in = openInputFile(path);
    switch (in.kind) {
        case InputKind::plain:
            break;
        case InputKind::missing:
        case InputKind::unopenable:
            return fail(err, path, in.error);
        case InputKind::folder:
            return fail(err, path, EISDIR);
        default:
            if (err) *err = path + ": " + notAFileReason(in.kind);
            return false;
    }
    const int fd = in.fd;
    *file = fd;
    return true;
}

bool PosixFileSystem::readFile(FileHandle file, std::span<std::uint8_t> buffer, std::size_t* got,
                               std::string* err) {
    std::size_t total = 0;
    while (total < buffer.size()) {
        const ssize_t n = read(file, buffer.data() + total, buffer.size() - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *got = total;
            return fail(err, "read", errno);
        }
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    *got = total;
    return true;
}

bool PosixFileSystem::createFile(const char* name, FileHandle* file, std::string* err) {
    Replacement r;
    if (beginReplacement(resolveName(utf8Name(name).c_str()), ReplaceRules{}, &r, err) !=
        ReplaceOutcome::done)
        return false;
    *file = r.fd;
    created_.push_back(std::move(r));
    return true;
}

bool PosixFileSystem::writeFile(FileHandle file, std::span<const std::uint8_t> bytes, std::string* err) {
    if (Replacement* created = findCreated(file)) return writeReplacement(*created, bytes, err);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(file, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(err, "write", errno);
        if (n == 0) return fail(err, "write", ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool PosixFileSystem::closeFile(FileHandle file, std::string* err) {
    Replacement* created = findCreated(file);
    if (!created) {
        if (close(file) != 0) return fail(err, "close", errno);
        return true;
    }
    Replacement r = std::move(*created);
    created_.erase(created_.begin() + (created - created_.data()));
    return commitReplacement(r, err) == ReplaceOutcome::done;
}

void PosixFileSystem::discardFile(FileHandle file) {
    Replacement* created = findCreated(file);
    if (!created) {
        close(file);
        return;
    }
    Replacement r = std::move(*created);
    created_.erase(created_.begin() + (created - created_.data()));
    abandonReplacement(r);
}

void PosixFileSystem::reportParentsOfUnreadable() {
    struct stat st;
    // A folder that has been removed (no links left) has no way back up to offer.
    if (stat(".", &st) != 0 || st.st_nlink == 0) return;
    for (const char* name : {".", ".."}) {
        if (stat(name, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        FoundEntry entry;
        std::memcpy(entry.name.data(), name, std::strlen(name));
        entry.attributes = kFileAttrDirectory;
        results_.push_back(entry);
    }
}

Replacement* PosixFileSystem::findCreated(FileHandle file) {
    for (Replacement& c : created_)
        if (c.fd == file) return &c;
    return nullptr;
}
