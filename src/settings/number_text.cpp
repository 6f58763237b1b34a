/*
 * Formats numbers zero-padded to a minimum width: 42 becomes 0000042, and hexByte(0x1A5) keeps
 * 0xA5.
 */
#include "settings/number_text.h"

#include <cstdio>

std::string sevenDigits(std::uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%07u", static_cast<unsigned>(value));
    return buf;
}

std::string hexByte(unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", value & 0xFF);
    return buf;
}
