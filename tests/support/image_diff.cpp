/*
 * Compares two images byte by byte and lists those with changed bits that no mask allows.
 */
#include "support/image_diff.h"

#include <cstdio>

std::string changesOutside(const CodeplugImage& before, const CodeplugImage& after,
                           std::span<const ByteMask> allowed) {
    std::string out;
    for (int i = 0; i < kImageSize; ++i) {
        std::uint8_t free = 0;
        for (const ByteMask& m : allowed)
            if (m.offset == i) free |= m.mask;
        // 0x12 against 0x13 gives 0x01; a mask of 0x01 at that offset clears it.
        if (((before[i] ^ after[i]) & ~free) == 0) continue;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%s0x%02X: 0x%02X -> 0x%02X", out.empty() ? "" : ", ", i, before[i],
                      after[i]);
        out += buf;
    }
    return out;
}
