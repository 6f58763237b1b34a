#pragma once
// A code of a few bits inside one image byte; every other bit of the byte passes unchanged.

#include <cstdint>

#include "codeplug/codeplug_image.h"

struct BitField {
    int offset;  ///< image byte
    int shift;   ///< lowest bit of the code
    int bits;

    constexpr int mask() const { return (1 << bits) - 1; }
    constexpr int read(std::uint8_t byte) const { return (byte >> shift) & mask(); }
    constexpr std::uint8_t with(std::uint8_t byte, int code) const {
        return static_cast<std::uint8_t>((byte & ~(mask() << shift)) | ((code & mask()) << shift));
    }
};
static_assert(BitField{0, 1, 3}.with(0xFF, 0) == 0xF1);
static_assert(BitField{0, 4, 4}.read(0xA5) == 0xA);

inline int readField(const CodeplugImage& image, BitField f) {
    return f.read(image[f.offset]);
}
inline void writeField(CodeplugImage& image, BitField f, int code) {
    image[f.offset] = f.with(image[f.offset], code);
}
/// The code stepped by delta, modulo its range.
inline void stepField(CodeplugImage& image, BitField f, int delta) {
    writeField(image, f, readField(image, f) + delta);
}
