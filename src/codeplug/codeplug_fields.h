#pragma once
// Where every setting of the image keeps its bits. The editing screens and the image tool
// both read and write the settings through these fields, so each mask is written once.

#include <cstdint>

#include "codeplug/codeplug_image.h"

/// A code of a few bits inside the big-endian word of `length` image bytes (1..3) from
/// `offset`; every other bit of those bytes passes unchanged.
struct BitField {
    int offset;  ///< first image byte of the word
    int shift;   ///< lowest bit of the code in the word
    int bits;
    int length = 1;  ///< bytes in the word

    constexpr std::uint32_t mask() const { return (std::uint32_t{1} << bits) - 1; }
    /// The bits of the word that the code occupies.
    constexpr std::uint32_t wordMask() const { return mask() << shift; }
    constexpr std::uint32_t read(std::uint32_t word) const { return (word >> shift) & mask(); }
    constexpr std::uint32_t with(std::uint32_t word, std::uint32_t code) const {
        return (word & ~wordMask()) | ((code & mask()) << shift);
    }
};
static_assert(BitField{0, 1, 3}.with(0xFF, 0) == 0xF1);
static_assert(BitField{0, 4, 4}.read(0xA5) == 0xA);
static_assert(BitField{0, 3, 21, 3}.wordMask() == 0xFFFFF8);

inline int readField(const CodeplugImage& image, BitField f) {
    return static_cast<int>(f.read(readWord(image, f.offset, f.length)));
}
/// Writes the code, taken modulo the field's range, into the field's bits.
inline void writeField(CodeplugImage& image, BitField f, int code) {
    writeWord(image, f.offset, f.length,
              f.with(readWord(image, f.offset, f.length), static_cast<std::uint32_t>(code)));
}
/// The code stepped by delta, modulo its range.
inline void stepField(CodeplugImage& image, BitField f, int delta) {
    writeField(image, f, readField(image, f) + delta);
}

// ---- The fields of each MapBlock ----
/// N of the map's receive frequency, (N + 1,000,000) x 100 Hz; bits 1..0 are not interpreted.
constexpr BitField frequencyField(int map) {
    return {kMapBlockOffsets[static_cast<std::size_t>(map)], 2, 22, 3};
}
static_assert(frequencyField(0).mask() == kMaxFrequencyN);

/// The 21-bit pager address of a slot's `CapCode`.
constexpr BitField capCodeAddressField(int map, int slot) {
    return {capCodeOffset(map, slot), 3, 21, 3};
}
static_assert(capCodeAddressField(0, 0).mask() == kMaxAddress);
/// The disable flag of a `CapCode`: set, the cap code is shown "DSB".
constexpr BitField capCodeDisableField(int map, int slot) {
    return {capCodeOffset(map, slot), 0, 1, 3};
}
/// The two auxiliary bits of a `CapCode`.
constexpr BitField capCodeAuxField(int map, int slot) {
    return {capCodeOffset(map, slot), 1, 2, 3};
}
/// The reception icon trigger timing of a map: the auxiliary bits of slot A2.
constexpr BitField iconTriggerTimingField(int map) {
    return capCodeAuxField(map, 1);
}
/// The RF Enable line level (set: low): bit 2 of slot A6, the same in all three maps.
constexpr BitField rfEnableLevelField(int map) {
    return {capCodeOffset(map, 5), 2, 1, 3};
}

// The three settings of a `ModeSetting` byte.
constexpr BitField alertingTypeField(int map, int slot, int mode) {
    return {modeSettingOffset(map, slot, mode), 6, 2};
}
constexpr BitField dataFeatureField(int map, int slot, int mode) {
    return {modeSettingOffset(map, slot, mode), 4, 2};
}
constexpr BitField messageTypeField(int map, int slot, int mode) {
    return {modeSettingOffset(map, slot, mode), 0, 4};
}

// ---- The fields outside the map blocks ----
/// The Serial Number, kept at or below 2,097,151 by the 21-bit range rule.
constexpr BitField kSerialNumberField{kOffSerialNumber, 2, 22, 3};

/// The baud rate code: 001 512, 010 1200, 111 2400 bit/s.
constexpr BitField kBaudRateField{kOffBaudRate, 5, 3};
/// The part of the code that the rate text decodes: bits 6..5.
constexpr BitField kBaudRateShownField{kOffBaudRate, 5, 2};
constexpr BitField kRfWidthField{kOffRfWidth, 4, 4};
constexpr BitField kPllWidthField{kOffPllWidth, 2, 6};
constexpr BitField kDataInputPolarityField{kOffPolarity, 7, 1};

constexpr BitField kPublicDataBankIconField{kOffOperation, 1, 1};
constexpr BitField kToneTimingField{kOffBackLight, 1, 3};

constexpr BitField kStandardOperationField{kOffOperation, 0, 1};
constexpr BitField kStockPagerOperationField{kOffOperation, 6, 1};
/// Stored inverted: clear means the key tone is on.
constexpr BitField kKeyToneField{kOffKeyTone, 0, 1};
/// Stored inverted: clear means the pager returns to the standby screen.
constexpr BitField kReturnToStandbyField{kOffKeyTone, 1, 1};
constexpr BitField kLcmDisplayOffField{kOffLcmOff, 0, 1};
/// Code s: 2(s + 1) seconds.
constexpr BitField kStandbyDelayField{kOffStandbyDelay, 4, 4};
/// Code b: 2(b + 1) seconds.
constexpr BitField kBackLightDelayField{kOffBackLight, 4, 4};

constexpr BitField kPowerOnTypeField{kOffPowerOnType, 0, 3};

/// The "No." digits of the 4-line display: 0..3 for 2..5 digits, 4 and above disabled.
constexpr BitField kNumberLengthField{kOffFourLine, 2, 3};
// Set: the control character is disabled.
constexpr BitField kBelField{kOffFourLine, 7, 1};
constexpr BitField kFfField{kOffFourLine, 6, 1};
constexpr BitField kCrField{kOffFourLine, 5, 1};
/// Set: LF is not checked.
constexpr BitField kLfField{kOffLfCheck, 4, 1};
