#include "image_tool/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string sysError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool readAll(const std::string& path, std::vector<std::uint8_t>* data, std::size_t limit, std::string* err) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *err = sysError("cannot open", path);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        *err = path + " is a folder, not a file";
        return false;
    }
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            *err = sysError("cannot read", path);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data->insert(data->end(), buf, buf + n);
        if (data->size() > limit) break;
    }
    ::close(fd);
    return true;
}

// Writes the bytes into a new temporary file beside `path` and flushes it; its name in *tmp.
bool writeTemporary(const std::string& path, std::span<const std::uint8_t> bytes, mode_t mode,
                    std::string* tmp, std::string* err) {
    std::string name = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        *err = sysError("cannot create a temporary file beside", path);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            *err = sysError("cannot write", name);
            ::close(fd);
            ::unlink(name.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        *err = sysError("cannot flush", name);
        ::close(fd);
        ::unlink(name.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        *err = sysError("cannot close", name);
        ::unlink(name.c_str());
        return false;
    }
    *tmp = name;
    return true;
}

void syncFolder(const std::string& path) {
    const int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool loadImageFile(const std::string& path, CodeplugImage* image, std::string* err) {
    std::vector<std::uint8_t> data;
    if (!readAll(path, &data, kImageSize, err)) return false;
    if (data.size() != kImageSize) {
        *err = path + ": " + (data.size() > kImageSize ? "more than 256" : std::to_string(data.size())) +
               " bytes; an image file holds exactly 256";
        return false;
    }
    std::copy(data.begin(), data.end(), image->bytes.begin());
    return true;
}

bool loadTextFile(const std::string& path, std::string* text, std::string* err) {
    std::vector<std::uint8_t> data;
    constexpr std::size_t kLimit = 1 << 20;
    if (!readAll(path, &data, kLimit, err)) return false;
    if (data.size() > kLimit) {
        *err = path + ": larger than 1 MiB; not a text form of an image";
        return false;
    }
    text->assign(data.begin(), data.end());
    return true;
}

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* err) {
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
    std::string tmp;
    if (!writeTemporary(path, bytes, mode, &tmp, err)) return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        *err = sysError("cannot rename the temporary file to", path);
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(path);
    return true;
}

bool createFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, bool* exists,
                          std::string* err) {
    *exists = false;
    std::string tmp;
    if (!writeTemporary(path, bytes, newFileMode(), &tmp, err)) return false;
    // link() refuses an existing name, where rename() would replace it.
    const int rc = ::link(tmp.c_str(), path.c_str());
    const int linkErrno = errno;
    ::unlink(tmp.c_str());
    if (rc != 0) {
        errno = linkErrno;
        if (errno == EEXIST) *exists = true;
        *err = sysError("cannot create", path);
        return false;
    }
    syncFolder(path);
    return true;
}

bool writeImageFile(const std::string& path, const CodeplugImage& image, std::string* err) {
    return writeFileAtomically(path, image.bytes, err);
}
