/*
 * Diagnoses the port behind a cable, adding findings to a list: what was looked at, what was seen
 * and, where there is advice to give, how to mend it. Both examinations ask in the same order
 * whether the node exists, whether it is a character device and whether this user may open it; a
 * GPIO chip is then asked about itself and the cable's two lines. The first failed step ends the
 * examination with false. claimFix turns a backend's last fault into advice, drawing on the same
 * texts by fault.
 */
#include "image_tool/device_findings.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "platform/ppdev_port_lines.h"

namespace {

constexpr const char* kChipMissingFix =
    "`ls /dev/gpiochip*` lists the GPIO chips (a USB GPIO adapter needs its kernel driver\n"
    "loaded); name one in RV417K_LPTn";

std::string groupName(gid_t gid) {
    // A gid with no entry in the group database is shown as its number.
    if (const group* g = ::getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

bool userInGroup(gid_t gid) {
    // getgroups need not list the effective group, so that one is tested separately.
    if (::getegid() == gid) return true;
    // A size of 0 only asks for the count; a failure's -1 becomes 0, so the vector is not given a
    // huge size.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < n; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid) return true;
    return false;
}

/// The node's mode and group, as `ls -l` would tell them.
std::string modeAndGroup(const struct stat& st) {
    char mode[16];
    // The mask drops the file type bits: a character device's 020660 prints as 0660.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string(", mode ") + mode + ", group " + groupName(st.st_gid);
}

/// Joining the node's group mends it, unless the user is in it already (then nothing here does).
std::string joinGroupFix(gid_t gid) {
    // The test reads this process's groups, which are set at login: a user added since then still
    // gets the advice, and its last words are the part that helps.
    if (userInGroup(gid)) return "";
    const std::string name = groupName(gid);
    return "add the user to group " + name + " (sudo usermod -aG " + name + " $USER), then log in again";
}

/// "this user may not open it (...)" when the user may not; empty when the user may.
std::string refusedAccess(const std::string& node) {
    if (::access(node.c_str(), R_OK | W_OK) == 0) return "";
    // Kept before any string is built, since an allocation may change errno.
    const int e = errno;
    return std::string("this user may not open it (") + std::strerror(e) + ")";
}

std::string ppdevFix(PortFault fault, const std::string& device) {
    switch (fault) {
        case PortFault::busy:
            return "another driver or program holds the port; the printer driver lp often\n"
                   "does (sudo rmmod lp), or close the program that uses it";
        case PortFault::noDriver:
        case PortFault::missing:
            return "no parallel port stands behind the device: load the drivers (sudo modprobe\n"
                   "parport_pc ppdev), and see that the port is enabled in the BIOS set-up";
        case PortFault::notAPort:
            return device +
                   " is not a parallel port; name a ppdev device\n(/dev/parport0, ...) in RV417K_LPTn";
        case PortFault::permission:
            return "add the user to group lp (sudo usermod -aG lp $USER), then log in again";
        // These faults have no advice of their own here; the empty answer makes claimFix give its
        // general one.
        case PortFault::none:
        case PortFault::noLine:
        case PortFault::other:
            break;
    }
    return "";
}

/// For a chip this user may not open: the chip's group, or a group to give it.
std::string gpioPermissionFix(gid_t gid) {
    // Group 0 is root's own, so joining it is not offered; the advice gives the chip another group
    // first.
    if (gid != 0) return joinGroupFix(gid);
    return "the chip belongs to root alone; give it a group with a udev rule, for example\n"
           "SUBSYSTEM==\"gpio\", KERNEL==\"gpiochip*\", GROUP=\"plugdev\", MODE=\"0660\"\n"
           "in /etc/udev/rules.d/60-gpiochip.rules, and add the user to group plugdev";
}

std::string gpioFix(PortFault fault, const std::string& chipPath, const ChipAccess& chip) {
    switch (fault) {
        case PortFault::permission:
            return gpioPermissionFix(chip.group);
        case PortFault::busy:
            return "a line is held by the consumer named above: end the program that holds it, free\n"
                   "the pins from the kernel driver that has them (on a Raspberry Pi, the device-tree\n"
                   "overlay in /boot/config.txt), or wire the cable to free lines";
        case PortFault::noLine:
            // A chip of 32 lines gives 0 to 31; a count of 0 gives 0 to 0 rather than going below
            // zero.
            return "name lines the chip has (0 to " + std::to_string(chip.lines ? chip.lines - 1 : 0) +
                   ") in RV417K_LPTn";
        case PortFault::notAPort:
            return chipPath + " is not a GPIO chip; " + kChipMissingFix;
        case PortFault::missing:
        case PortFault::noDriver:
            return kChipMissingFix;
        case PortFault::none:
        case PortFault::other:
            break;
    }
    return "";
}

/// What the chip says of itself and of the cable's two lines on it.
void addChipFacts(const GpioCable& cable, const GpioChipFacts& facts, std::vector<Finding>* found) {
    found->push_back(
        {"chip", facts.name + " \"" + facts.label + "\", " + std::to_string(facts.lines) + " lines", ""});
    for (const auto& [offset, line, role] : {std::tuple{cable.out, &facts.out, "to the pager"},
                                             std::tuple{cable.in, &facts.in, "from the pager"}}) {
        // Offsets start at 0, so on a chip of 32 lines offset 32 is already off it; that is tested
        // before the line's facts are read.
        std::string state;
        if (offset >= facts.lines)
            state = "not on the chip";
        else if (line->used)
            state = "in use by \"" + line->consumer + "\"";
        else
            state = "free" + (line->name.empty() ? "" : ", named " + line->name);
        found->push_back({"line " + std::to_string(offset) + " (" + role + ")", state, ""});
    }
}

}  // namespace

// True means the node is there and this user may open it; each earlier return has added the
// finding that says why not.
bool examinePpdevDevice(const std::string& device, std::vector<Finding>* found) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        const int e = errno;
        found->push_back({"device", device + " does not exist (" + std::strerror(e) + ")",
                          "load the parallel port drivers (sudo modprobe parport_pc ppdev), or name another\n"
                          "device in RV417K_LPTn"});
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        found->push_back({"device", device + " is not a character device",
                          "name a ppdev device (/dev/parport0, ...) in RV417K_LPTn"});
        return false;
    }
    std::string text = device + modeAndGroup(st);
    // Another major number is only noted in the text; the access test still follows and decides
    // the result.
    if (!isPpdevNode(st))
        text += ", not a ppdev device (major " + std::to_string(major(st.st_rdev)) + ", where ppdev has " +
                std::to_string(kPpdevMajor) + ")";
    found->push_back({"device", text, ""});
    if (const std::string refused = refusedAccess(device); !refused.empty()) {
        found->push_back({"access", refused, joinGroupFix(st.st_gid)});
        return false;
    }
    return true;
}

bool examineGpioChip(const GpioCable& cable, std::vector<Finding>* found, ChipAccess* chip) {
    struct stat st {};
    if (::stat(cable.chip.c_str(), &st) != 0) {
        const int e = errno;
        found->push_back(
            {"chip", cable.chip + " does not exist (" + std::strerror(e) + ")", kChipMissingFix});
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        found->push_back({"chip", cable.chip + " is not a character device", kChipMissingFix});
        return false;
    }
    // Filled in before the access test, so the caller has the group even when this user may not
    // open the chip; lines is set only once the chip has answered.
    chip->group = st.st_gid;
    found->push_back({"chip", cable.chip + modeAndGroup(st), ""});
    if (const std::string refused = refusedAccess(cable.chip); !refused.empty()) {
        found->push_back({"access", refused, gpioPermissionFix(st.st_gid)});
        return false;
    }
    GpioChipFacts facts;
    PortFault fault = PortFault::none;
    std::string why;
    if (!inspectGpioChip(cable, &facts, &fault, &why)) {
        found->push_back({"access", why, gpioFix(fault, cable.chip, ChipAccess{.group = st.st_gid})});
        return false;
    }
    chip->lines = facts.lines;
    addChipFacts(cable, facts, found);
    return true;
}

std::string claimFix(const PortDescription& backend, const ChipAccess& chip) {
    // A backend has one kind, so at most one of the two calls fills fix. If it stays empty, for
    // another kind or a fault without advice, the general text is returned.
    std::string fix;
    if (backend.kind == PortKind::ppdev) fix = ppdevFix(backend.lastFault, backend.device);
    if (backend.kind == PortKind::gpio) fix = gpioFix(backend.lastFault, backend.device, chip);
    if (!fix.empty()) return fix;
    return "the reason above is the kernel's; `sudo dmesg | tail` shows what it says of\n"
           "the port, and `rv417k-image doctor` again once that is mended";
}
