#include "platform/ppdev_port_lines.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
std::string reason(const std::string& what, const std::string& device, int e) {
    std::string text = what + " " + device + ": " + std::strerror(e);
    if (e == EACCES || e == EPERM) text += " (the user needs to be in group lp)";
    if (e == EBUSY) text += " (another program holds the port)";
    return text;
}
}  // namespace

PpdevPortLines::~PpdevPortLines() {
    close();
}

bool PpdevPortLines::claim(std::string* err) {
    close();
    fd_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        *err = reason("cannot open", device_, errno);
        return false;
    }
    // Exclusive access keeps other drivers off the lines for the run; kernels that refuse
    // it still give a shared claim.
    (void)::ioctl(fd_, PPEXCL);
    if (::ioctl(fd_, PPCLAIM) != 0) {
        *err = reason("cannot claim", device_, errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool PpdevPortLines::release(std::string*) {
    close();
    return true;
}

void PpdevPortLines::close() {
    if (fd_ < 0) return;
    (void)::ioctl(fd_, PPRELEASE);
    ::close(fd_);
    fd_ = -1;
}

void PpdevPortLines::writeData(std::uint8_t value) {
    if (fd_ >= 0) (void)::ioctl(fd_, PPWDATA, &value);
}

std::uint8_t PpdevPortLines::readStatus() {
    unsigned char status = 0;
    if (fd_ < 0 || ::ioctl(fd_, PPRSTATUS, &status) != 0) return 0;
    return status;
}
