#pragma once
// Which bits of an image changed, outside the bits a change may touch.

#include <initializer_list>
#include <span>
#include <string>

#include "codeplug/codeplug_image.h"

/// Bits of one image byte.
struct ByteMask {
    int offset;
    std::uint8_t mask;
};

/// "0xC5: 0x12 -> 0x13, ..." for every byte whose bits outside the allowed masks differ;
/// empty when there is none.
std::string changesOutside(const CodeplugImage& before, const CodeplugImage& after,
                           std::span<const ByteMask> allowed);
inline std::string changesOutside(const CodeplugImage& before, const CodeplugImage& after,
                                  std::initializer_list<ByteMask> allowed) {
    return changesOutside(before, after, std::span<const ByteMask>(allowed.begin(), allowed.size()));
}
