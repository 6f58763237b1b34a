#include "codeplug/default_image.h"

namespace {

// Out of the box: Map1 slot A1 enabled on address 0000008 at 152.8400 MHz, every other
// slot disabled; personal calls with the standard POCSAG tone, numeric on function A and
// alphanumeric on B to D; 1200 bps; the user-set power-on title. Reserved and pager-owned
// areas hold the erased EEPROM value where no fixed bits are required.
constexpr std::uint32_t kDefaultFrequencyN = 528'400;  // 152.8400 MHz
constexpr std::uint32_t kDefaultAddress = 8;
constexpr std::uint8_t kModeA = 0x10;      // Personal, Standard, 0 numeric
constexpr std::uint8_t kModesBtoD = 0x11;  // Personal, Standard, 1 alphanumeric

constexpr CodeplugImage buildDefaultImage() {
    CodeplugImage img{};
    for (auto& b : img.bytes) b = 0x00;
    for (int map = 0; map < 3; ++map) {
        const int base = kMapBlockOffsets[static_cast<std::size_t>(map)];
        const std::uint32_t freq = kDefaultFrequencyN << 2;
        img[base] = static_cast<std::uint8_t>(freq >> 16);
        img[base + 1] = static_cast<std::uint8_t>(freq >> 8);
        img[base + 2] = static_cast<std::uint8_t>(freq);
        for (int slot = 0; slot < kSlotsPerMap; ++slot) {
            const bool enabled = map == 0 && slot == 0;
            const std::uint32_t w = (enabled ? kDefaultAddress << 3 : 0) | (enabled ? 0 : 1);
            const int off = base + 3 + 3 * slot;
            img[off] = static_cast<std::uint8_t>(w >> 16);
            img[off + 1] = static_cast<std::uint8_t>(w >> 8);
            img[off + 2] = static_cast<std::uint8_t>(w);
            for (int mode = 0; mode < kModesPerSlot; ++mode)
                img[base + 0x15 + 4 * slot + mode] = mode == 0 ? kModeA : kModesBtoD;
        }
    }
    img[0x87] = 0x01;
    img[kOffBaudRate] = 0x40;  // 010: 1200 bps
    img[kOffRfWidth] = 0x44;   // index 4, fixed bit 2
    img[0x8A] = 0x3F;
    img[0x8B] = 0xFF;
    img[0x8C] = 0xDF;
    img[kOffPllWidth] = 0x23;  // index 8, fixed bits 1..0
    constexpr char kTitle[] = "  RV417K PAGER ";
    for (int i = 0; i < kPowerOnTextLength; ++i)
        img[kOffPowerOnText + i] = static_cast<std::uint8_t>(kTitle[i]);
    // 0x9C..0xAF: ten range-tested values, left at 0.
    for (int i = 0xB0; i <= 0xC3; ++i) img[i] = 0xFF;
    img[kOffStandbyDelay] = 0x40;  // s = 4: 10 s
    img[kOffBackLight] = 0x26;     // b = 2: 6 s; tone display t = 3: 1 s
    img[0xC6] = 0xFF;
    img[kOffPowerOnType] = 0x00;  // the user-set title
    img[0xC8] = 0xFF;
    img[0xC9] = 0xFF;
    img[kOffPagerOwned] = 0x00;
    img[0xCB] = 0xFF;
    img[kOffFourLine] = 0x04;   // "No." 3 digits; BEL, FF, CR enabled
    img[kOffOperation] = 0x03;  // standard operation mode, public data bank icon
    img[kOffLfCheck] = 0x00;    // check LF
    // Display mode 0 (shown as 1): bytes 0xCF, 0xD0, 0xD2, 0xD5 at 0.
    img[kOffKeyTone] = 0x00;  // key tone on, return to standby screen
    img[kOffLcmOff] = 0x00;
    for (int i = 0xDF; i <= 0xF0; ++i) img[i] = 0xFF;  // map areas, pager's own
    // Serial Number 0000000 at 0xF1..0xF3.
    constexpr char kDealer[] = "0000000";
    for (int i = 0; i < kDealerNumberLength; ++i)
        img[kOffDealerNumber + i] = static_cast<std::uint8_t>(kDealer[i]);
    img[0xFB] = 0xFF;
    img[0xFC] = 0xFF;
    img[0xFD] = 0xFF;
    img[0xFE] = 0xFF;
    img[kOffChecksum] = ImageChecksum(img);
    return img;
}

constexpr CodeplugImage kDefaultImage = buildDefaultImage();

}  // namespace

const CodeplugImage& defaultImage() {
    return kDefaultImage;
}
