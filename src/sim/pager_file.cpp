#include "sim/pager_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
bool fail(std::string* err, const std::string& what, const std::string& path, int e) {
    *err = what + " " + path + ": " + std::strerror(e);
    return false;
}

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}
}  // namespace

bool loadPagerFile(const std::string& path, PagerEeprom* eeprom, std::string* err) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return fail(err, "cannot open", path, errno);
        *eeprom = factoryEeprom();
        return storePagerFile(path, *eeprom, err);
    }
    PagerEeprom data{};
    std::size_t got = 0;
    std::uint8_t extra = 0;
    bool ok = true;
    while (got < data.size()) {
        const ssize_t r = ::read(fd, data.data() + got, data.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            const int e = errno;
            ::close(fd);
            return fail(err, "cannot read", path, e);
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    if (got != data.size() || ::read(fd, &extra, 1) != 0) ok = false;
    ::close(fd);
    if (!ok) {
        *err = path + ": a pager EEPROM file holds exactly 256 bytes";
        return false;
    }
    *eeprom = data;
    return true;
}

bool storePagerFile(const std::string& path, const PagerEeprom& eeprom, std::string* err) {
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(err, "cannot create", temp, errno);
    if (!writeAll(fd, eeprom.data(), eeprom.size()) || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(err, "cannot write", temp, e);
    }
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fail(err, "cannot replace", path, e);
    }
    return true;
}
