#pragma once
// Numbers as the image tool writes them.

#include <cstdint>
#include <string>

/// Seven decimal digits with leading zeros, as the screens show cap codes and serial numbers.
std::string sevenDigits(std::uint32_t value);

/// "0x" and two upper-case hexadecimal digits of the low byte.
std::string hexByte(unsigned value);
