#pragma once
// The EEPROM a simulated pager leaves the factory with, before anything is written to it.

#include "sim/simulated_pager.h"

/// An image that a pager leaves the factory with: it passes the system's tests and carries
/// its checksum; the serial number is 0123456.
const PagerEeprom& factoryEeprom();
