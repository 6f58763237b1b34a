#pragma once
// What doctor finds on the device behind a port, as this user meets it: a ppdev device node,
// or a GPIO chip and the cable's two lines on it; and the fix for a claim that failed.

#include <sys/types.h>

#include <string>
#include <vector>

#include "image_tool/doctor_report.h"
#include "platform/gpio_port_lines.h"
#include "platform/port_lines.h"

/// What a look at a GPIO chip learnt that the fix for a failed claim needs.
struct ChipAccess {
    gid_t group = 0;     ///< the chip's group
    unsigned lines = 0;  ///< how many lines the chip has; 0 when it did not say
};

/// The node, its mode and group, and whether this user may open it. False when it cannot
/// be used; the last finding then names the fix where there is one.
bool examinePpdevDevice(const std::string& device, std::vector<Finding>* found);

/// The chip, its mode and group, whether this user may open it, what it says of itself and
/// of the cable's two lines. False when it cannot be used, as for a device.
bool examineGpioChip(const GpioCable& cable, std::vector<Finding>* found, ChipAccess* chip);

/// How to mend a claim that failed, from the backend's account of it (and, for a GPIO
/// cable, what the look at its chip learnt); the kernel's reason is the last word when
/// the backend's fault has no fix of its own.
std::string claimFix(const PortDescription& backend, const ChipAccess& chip);
