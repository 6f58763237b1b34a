#include "platform/ppdev_port_lines.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
PortFault faultOf(int e) {
    switch (e) {
        case ENOENT:
            return PortFault::missing;
        case EACCES:
        case EPERM:
            return PortFault::permission;
        case EBUSY:
            return PortFault::busy;
        case ENODEV:
        case ENXIO:
            return PortFault::noDriver;
        case ENOTTY:
        case EINVAL:
            return PortFault::notAPort;
        default:
            return PortFault::other;
    }
}

const char* hintOf(PortFault f) {
    switch (f) {
        case PortFault::permission:
            return " (the user needs to be in group lp)";
        case PortFault::busy:
            return " (another driver holds the port, often the printer driver lp: sudo rmmod lp)";
        case PortFault::noDriver:
            return " (no parallel port behind it: sudo modprobe parport_pc ppdev)";
        case PortFault::notAPort:
            return " (not a parallel port)";
        default:
            return "";
    }
}

int openDevice(const std::string& device) {
    return ::open(device.c_str(), O_RDWR | O_CLOEXEC);
}
}  // namespace

PpdevPortLines::~PpdevPortLines() {
    close();
}

bool PpdevPortLines::fail(const char* what, int e, std::string* err) {
    fault_ = faultOf(e);
    *err = std::string(what) + " " + device_ + ": " + std::strerror(e) + hintOf(fault_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
}

bool PpdevPortLines::claim(std::string* err) {
    close();
    fault_ = PortFault::none;
    shared_ = false;
    fd_ = openDevice(device_);
    if (fd_ < 0) return fail("cannot open", errno, err);
    // Exclusive access keeps other drivers from even registering on the port during the run.
    (void)::ioctl(fd_, PPEXCL);
    if (::ioctl(fd_, PPCLAIM) == 0) return true;
    int e = errno;
    if (e == ENXIO) {
        // The kernel refuses an exclusive claim while another driver (the printer driver lp,
        // as a rule) is registered on the port. A shared claim still keeps that driver off
        // the lines until the port is released; if that fails too, no port stands behind it.
        ::close(fd_);
        fd_ = openDevice(device_);
        if (fd_ < 0) return fail("cannot open", errno, err);
        if (::ioctl(fd_, PPCLAIM) == 0) {
            shared_ = true;
            return true;
        }
        e = errno;
    }
    return fail("cannot claim", e, err);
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
