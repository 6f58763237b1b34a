#pragma once
// The pager's 256-byte code plug in its own layout, and the accessors of its fields.
// Every accessor changes only the bits of its own field.

#include <array>
#include <cstdint>
#include <span>

constexpr int kImageSize = 256;

struct CodeplugImage {
    std::array<std::uint8_t, kImageSize> bytes{};

    constexpr std::uint8_t& operator[](int offset) { return bytes[static_cast<std::size_t>(offset)]; }
    constexpr std::uint8_t operator[](int offset) const { return bytes[static_cast<std::size_t>(offset)]; }
    bool operator==(const CodeplugImage&) const = default;
};

// Fixed offsets of the image.
constexpr int kMapBlockSize = 45;
constexpr std::array<int, 3> kMapBlockOffsets{0x00, 0x2D, 0x5A};
constexpr int kSlotsPerMap = 6;
constexpr int kModesPerSlot = 4;
constexpr int kOffBaudRate = 0x88;
constexpr int kOffRfWidth = 0x89;
constexpr int kOffPllWidth = 0x8D;
constexpr int kOffPowerOnText = 0x8E;
constexpr int kPowerOnTextLength = 14;
constexpr int kOffStandbyDelay = 0xC4;
constexpr int kOffBackLight = 0xC5;
constexpr int kOffPowerOnType = 0xC7;
constexpr int kOffPagerOwned = 0xCA;
constexpr int kOffFourLine = 0xCC;
constexpr int kOffOperation = 0xCD;
constexpr int kOffLfCheck = 0xCE;
constexpr int kOffPolarity = 0xD6;
constexpr int kOffKeyTone = 0xD8;
constexpr int kOffLcmOff = 0xDC;
constexpr int kOffSerialNumber = 0xF1;
constexpr int kOffDealerNumber = 0xF4;
constexpr int kDealerNumberLength = 7;
constexpr int kOffChecksum = 0xFF;

constexpr std::uint32_t kMaxAddress = 2'097'151;     // 21 bits
constexpr std::uint32_t kMaxFrequencyN = 4'194'303;  // 22 bits
/// A receive frequency is (N + kFrequencyBase) x 100 Hz.
constexpr std::uint32_t kFrequencyBase = 1'000'000;

/// Offset of the first of the three bytes of a slot's `CapCode`.
constexpr int capCodeOffset(int map, int slot) {
    return kMapBlockOffsets[static_cast<std::size_t>(map)] + 3 + 3 * slot;
}
/// Offset of the `ModeSetting` of a slot (0..5) and mode (0..3, A..D).
constexpr int modeSettingOffset(int map, int slot, int mode) {
    return kMapBlockOffsets[static_cast<std::size_t>(map)] + 0x15 + 4 * slot + mode;
}

struct CapCode {
    std::uint32_t address = 0;  ///< 21-bit pager address
    bool disabled = false;      ///< bit 0: shown "DSB" when set
    std::uint8_t aux = 0;       ///< bits 2..1
};

/// The big-endian word of `length` bytes (1..3) at an offset.
inline std::uint32_t readWord(const CodeplugImage& image, int offset, int length) {
    std::uint32_t word = 0;
    for (int i = 0; i < length; ++i) word = word << 8 | image[offset + i];
    return word;
}
inline void writeWord(CodeplugImage& image, int offset, int length, std::uint32_t word) {
    for (int i = length - 1; i >= 0; --i, word >>= 8) image[offset + i] = static_cast<std::uint8_t>(word);
}
inline void writeWord24(CodeplugImage& image, int offset, std::uint32_t word) {
    writeWord(image, offset, 3, word);
}

CapCode readCapCode(const CodeplugImage& image, int map, int slot);
/// W becomes (address << 3) OR (W AND 7).
void writeCapCodeAddress(CodeplugImage& image, int map, int slot, std::uint32_t address);
void toggleCapCodeFlag(CodeplugImage& image, int map, int slot);

std::uint8_t& modeSetting(CodeplugImage& image, int map, int slot, int mode);
std::uint8_t modeSetting(const CodeplugImage& image, int map, int slot, int mode);

/// Where the bits of the display mode live, bit 3 of the mode first.
struct DisplayModeBit {
    int offset;
    std::uint8_t mask;
};
constexpr std::array<DisplayModeBit, 4> kDisplayModeBits{
    {{0xCF, 0x40}, {0xD0, 0x40}, {0xD2, 0x40}, {0xD5, 0x80}}};
/// The 4-bit read message display mode, spread over bytes 0xCF, 0xD0, 0xD2 and 0xD5.
int readDisplayMode(const CodeplugImage& image);
void writeDisplayMode(CodeplugImage& image, int mode);

std::uint32_t readSerialNumber(const CodeplugImage& image);
/// W = (value << 2) OR (W AND 3).
void writeSerialNumber(CodeplugImage& image, std::uint32_t value);
/// Clearing the field: all three bytes 0, the two low bits included.
void clearSerialNumber(CodeplugImage& image);

/// N of a map's receive frequency: (N + 1,000,000) x 100 Hz.
std::uint32_t readFrequencyN(const CodeplugImage& image, int map);
void writeFrequencyN(CodeplugImage& image, int map, std::uint32_t n);

/// (0xBD + sum of bytes 0x00..0xFE) modulo 256: what byte 0xFF must hold, for the system and
/// for the pager alike.
constexpr std::uint8_t ImageChecksum(std::span<const std::uint8_t, kImageSize> bytes) {
    std::uint8_t sum = 0xBD;
    for (int i = 0; i < kOffChecksum; ++i)
        sum = static_cast<std::uint8_t>(sum + bytes[static_cast<std::size_t>(i)]);
    return sum;
}
constexpr std::uint8_t ImageChecksum(const CodeplugImage& image) {
    return ImageChecksum(image.bytes);
}

// The conditions of the validity test, each with its own check; the test and the image
// tool's report of the broken conditions both use them.
/// The fixed bits of the validity test: (byte AND mask) must equal value.
struct FixedBits {
    int offset;
    std::uint8_t mask, value;
    constexpr bool holdIn(const CodeplugImage& image) const { return (image[offset] & mask) == value; }
};
constexpr std::array<FixedBits, 7> kFixedBits{{
    {0x87, 0x21, 0x01},
    {0x88, 0x1F, 0x00},
    {0x89, 0x05, 0x04},
    {0x8A, 0x3F, 0x3F},
    {0x8B, 0xFF, 0xFF},
    {0x8C, 0xDF, 0xDF},
    {0x8D, 0x03, 0x03},
}};
/// Each `PowerOnText` code, bit 7 ignored, must be at least this.
constexpr std::uint8_t kPowerOnTextMinimum = 0x1F;
constexpr bool isValidTitleCode(std::uint8_t code) {
    return (code & 0x7F) >= kPowerOnTextMinimum;
}
/// The ten range-tested 16-bit values at 0x9C..0xAF, low byte first, must be below the limit.
constexpr int kOffRangeValues = 0x9C;
constexpr int kRangeValueCount = 10;
constexpr unsigned kRangeLimit = 0x0AB4;
inline unsigned rangeValue(const CodeplugImage& image, int i) {
    const int off = kOffRangeValues + 2 * i;
    return image[off] | unsigned{image[off + 1]} << 8;
}
inline bool isValidRangeValue(const CodeplugImage& image, int i) {
    return rangeValue(image, i) < kRangeLimit;
}

/// The fixed bits and ranges a received image must hold.
bool ValidityTest(const CodeplugImage& image);
/// What a read takes: an image that passes the validity test and holds its own checksum.
bool passesValidityAndChecksum(const CodeplugImage& image);

/// The read-back after a write compares bytes 0x00 to this one with what was written.
constexpr int kLastComparedByte = 0xEE;
/// The first compared byte in which the read-back differs from what was written; -1 if none.
int firstReadBackDifference(const CodeplugImage& written, const CodeplugImage& readBack);

// Copies between the three images.
/// Start-up and "New Code plug": all 256 bytes.
void copyDefaultImage(CodeplugImage& working, const CodeplugImage& defaults);
/// An accepted plain read: receive bytes 0x00..0xFB.
void acceptReadImage(CodeplugImage& working, const CodeplugImage& received);
/// Before a write: the pager's Serial Number (0xF1..0xF3) and byte 0xCA.
void takeOverPagerBytes(CodeplugImage& working, const CodeplugImage& received);
