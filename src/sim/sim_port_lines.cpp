#include "sim/sim_port_lines.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/input_file.h"
#include "sim/pager_file.h"

SimPortLines::SimPortLines(LinkClock* clock, PagerFault fault, int stopAckBits, std::string path)
    : clock_(clock), pager_(fault, stopAckBits), path_(std::move(path)) {}

SimPortLines::~SimPortLines() {
    if (lock_ >= 0) ::close(lock_);
}

bool SimPortLines::claim(std::string* err) {
    if (path_.empty()) return true;
    // A store renames a new file over the old one, so the lock taken must be on the file
    // that the name stands for once it is held.
    for (int attempt = 0; attempt < 10 && lock_ < 0; ++attempt) {
        const InputFile in = openInputFile(path_);
        if (in.kind != InputKind::plain) {
            // Creates a missing file, or says why what stands at the name is not one.
            if (!loadPagerFile(path_, &pager_.eeprom, err)) return false;
            continue;
        }
        const int fd = in.fd;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            *err = path_ + (e == EWOULDBLOCK ? ": in use by another program"
                                             : ": cannot lock: " + std::string(std::strerror(e)));
            return false;
        }
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            lock_ = fd;
        } else {
            ::close(fd);
        }
    }
    if (lock_ < 0) {
        *err = path_ + ": replaced again and again while it was being locked";
        return false;
    }
    if (loadPagerFile(path_, &pager_.eeprom, err)) return true;
    ::close(lock_);
    lock_ = -1;
    return false;
}

bool SimPortLines::release(std::string* err) {
    bool stored = true;
    if (pager_.eepromChanged) {
        pager_.eepromChanged = false;
        stored = path_.empty() || storePagerFile(path_, pager_.eeprom, err);
    }
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    return stored;
}

void SimPortLines::writeData(std::uint8_t value) {
    pager_.pcLine(clock_->now(), (value & kDataPcLine) != 0);
}

std::uint8_t SimPortLines::readStatus() {
    // The other bits are set, as an idle port shows them.
    return pager_.pagerLine(clock_->now()) ? 0xFF : static_cast<std::uint8_t>(0xFF & ~kStatusPagerLine);
}
