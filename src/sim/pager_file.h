#pragma once
// The simulated pager's EEPROM kept in a 256-byte file.

#include <string>

#include "sim/simulated_pager.h"

/// Reads the EEPROM from the file; a missing file is first created with the factory image.
bool loadPagerFile(const std::string& path, PagerEeprom* eeprom, std::string* err);
/// Replaces the file with the EEPROM as one step (a temporary file renamed over it), so a
/// reader never sees half an image.
bool storePagerFile(const std::string& path, const PagerEeprom& eeprom, std::string* err);
