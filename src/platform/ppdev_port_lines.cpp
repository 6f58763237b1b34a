#include "platform/ppdev_port_lines.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/signal_cleanup.h"

namespace {
// A file that is no parallel port answers the ppdev requests with ENOTTY or EINVAL.
PortFault faultOf(int e) {
    return e == EINVAL ? PortFault::notAPort : portFaultOf(e);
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

// The ports claimed at this moment, where a signal that ends the program finds them: their
// lines are put to rest and the claim given back before the program goes, so the pager is not
// left with the PC's line high. Fixed slots: the handler may not allocate or lock. (When a
// cleanup has run, the program is ending: the descriptor is closed here, not by its owner.)
std::array<std::atomic<int>, 4> gClaimed{-1, -1, -1, -1};

void releaseClaimedPorts() {
    for (auto& slot : gClaimed) {
        const int fd = slot.exchange(-1);
        if (fd < 0) continue;
        unsigned char rest = kDataRest;
        (void)::ioctl(fd, PPWDATA, &rest);
        (void)::ioctl(fd, PPRELEASE);
        ::close(fd);
    }
}

void rememberClaim(int fd) {
    addSignalCleanup(releaseClaimedPorts);
    for (auto& slot : gClaimed) {
        int free = -1;
        if (slot.compare_exchange_strong(free, fd)) return;
    }
}

void forgetClaim(int fd) {
    for (auto& slot : gClaimed) {
        int held = fd;
        if (slot.compare_exchange_strong(held, -1)) return;
    }
}
}  // namespace

bool isPpdevNode(const struct stat& node) {
    return S_ISCHR(node.st_mode) && major(node.st_rdev) == kPpdevMajor;
}

bool isPpdevNode(const std::string& device) {
    struct stat st {};
    return ::stat(device.c_str(), &st) == 0 && isPpdevNode(st);
}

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
    if (::ioctl(fd_, PPCLAIM) == 0) {
        rememberClaim(fd_);
        return true;
    }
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
            rememberClaim(fd_);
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
    forgetClaim(fd_);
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

PortDescription PpdevPortLines::describe() const {
    return {.kind = PortKind::ppdev, .device = device_, .lastFault = fault_, .sharedClaim = shared_};
}
