/*
 * Reads and changes single values inside a 256-byte image, judges a received image and copies
 * bytes between images. Numbers packed into shared words go through the field helpers, while the
 * display mode, the tests and the copies work on the bytes directly. No function here computes a
 * new checksum into byte 0xFF, so that has to happen after the last change.
 */
#include "codeplug/codeplug_image.h"

#include <cassert>

#include "codeplug/codeplug_fields.h"

CapCode readCapCode(const CodeplugImage& image, int map, int slot) {
    return {.address = static_cast<std::uint32_t>(readField(image, capCodeAddressField(map, slot))),
            .disabled = readField(image, capCodeDisableField(map, slot)) != 0,
            .aux = static_cast<std::uint8_t>(readField(image, capCodeAuxField(map, slot)))};
}

// An address fills the 21 bits above the three low bits: address 8 in a disabled slot whose word
// is 1 gives 8 << 3 | 1 = 0x41, so the slot stays disabled.
void writeCapCodeAddress(CodeplugImage& image, int map, int slot, std::uint32_t address) {
    assert(address <= kMaxAddress);
    writeField(image, capCodeAddressField(map, slot), static_cast<int>(address));
}

void toggleCapCodeFlag(CodeplugImage& image, int map, int slot) {
    stepField(image, capCodeDisableField(map, slot), 1);
}

std::uint8_t& modeSetting(CodeplugImage& image, int map, int slot, int mode) {
    return image[modeSettingOffset(map, slot, mode)];
}

std::uint8_t modeSetting(const CodeplugImage& image, int map, int slot, int mode) {
    return image[modeSettingOffset(map, slot, mode)];
}

int readDisplayMode(const CodeplugImage& image) {
    int m = 0;
    for (const auto& b : kDisplayModeBits) m = m << 1 | ((image[b.offset] & b.mask) ? 1 : 0);
    return m;
}

// Both branches are needed, as a bit left over from the old mode would change the new one. Mode 5
// (0101) clears the bits in 0xCF and 0xD2 and sets those in 0xD0 and 0xD5.
void writeDisplayMode(CodeplugImage& image, int mode) {
    for (int i = 0; i < 4; ++i) {
        const auto& b = kDisplayModeBits[static_cast<std::size_t>(i)];
        if (mode & (8 >> i))
            image[b.offset] |= b.mask;
        else
            image[b.offset] &= static_cast<std::uint8_t>(~b.mask);
    }
}

std::uint32_t readSerialNumber(const CodeplugImage& image) {
    return static_cast<std::uint32_t>(readField(image, kSerialNumberField));
}

void writeSerialNumber(CodeplugImage& image, std::uint32_t value) {
    writeField(image, kSerialNumberField, static_cast<int>(value));
}

void clearSerialNumber(CodeplugImage& image) {
    writeWord(image, kSerialNumberField.offset, kSerialNumberField.length, 0);
}

std::uint32_t readFrequencyN(const CodeplugImage& image, int map) {
    return static_cast<std::uint32_t>(readField(image, frequencyField(map)));
}

void writeFrequencyN(CodeplugImage& image, int map, std::uint32_t n) {
    assert(n <= kMaxFrequencyN);
    writeField(image, frequencyField(map), static_cast<int>(n));
}

bool ValidityTest(const CodeplugImage& image) {
    for (const auto& f : kFixedBits)
        if (!f.holdIn(image)) return false;
    for (int i = 0; i < kPowerOnTextLength; ++i)
        if (!isValidTitleCode(image[kOffPowerOnText + i])) return false;
    for (int i = 0; i < kRangeValueCount; ++i)
        if (!isValidRangeValue(image, i)) return false;
    return true;
}

bool passesValidityAndChecksum(const CodeplugImage& image) {
    return ValidityTest(image) && image[kOffChecksum] == ImageChecksum(image);
}

int firstReadBackDifference(const CodeplugImage& written, const CodeplugImage& readBack) {
    // Differences from 0xEF on, such as in the Serial Number or the checksum, go unreported.
    for (int i = 0; i <= kLastComparedByte; ++i)
        if (readBack[i] != written[i]) return i;
    return -1;
}

void copyDefaultImage(CodeplugImage& working, const CodeplugImage& defaults) {
    working = defaults;
}

void acceptReadImage(CodeplugImage& working, const CodeplugImage& received) {
    // Bytes 0xFC..0xFF keep the working image's own values, so the old checksum may not match the
    // bytes taken over.
    for (int i = 0; i <= 0xFB; ++i) working[i] = received[i];
}

// Run this before the checksum is computed, since all four bytes count in its sum.
void takeOverPagerBytes(CodeplugImage& working, const CodeplugImage& received) {
    for (int i = kOffSerialNumber; i < kOffSerialNumber + 3; ++i) working[i] = received[i];
    working[kOffPagerOwned] = received[kOffPagerOwned];
}
