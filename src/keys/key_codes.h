#pragma once
// BIOS key codes: scan code in the high byte, character code in the low byte
// (0 for function, cursor and Alt keys).

#include <cstdint>

using Key = std::uint16_t;

constexpr std::uint8_t scanOf(Key k) {
    return static_cast<std::uint8_t>(k >> 8);
}
constexpr std::uint8_t charOf(Key k) {
    return static_cast<std::uint8_t>(k & 0xFF);
}
constexpr Key makeKey(std::uint8_t scan, std::uint8_t ch) {
    return static_cast<Key>(scan << 8 | ch);
}

// Function keys F1..F10 and their Shift, Ctrl and Alt forms.
constexpr Key kKeyF1{0x3B00}, kKeyF2{0x3C00}, kKeyF3{0x3D00}, kKeyF4{0x3E00}, kKeyF5{0x3F00};
constexpr Key kKeyF6{0x4000}, kKeyF7{0x4100}, kKeyF8{0x4200}, kKeyF9{0x4300}, kKeyF10{0x4400};
constexpr Key kKeyShiftF1{0x5400}, kKeyShiftF10{0x5D00};
constexpr Key kKeyCtrlF1{0x5E00}, kKeyCtrlF2{0x5F00}, kKeyCtrlF3{0x6000}, kKeyCtrlF4{0x6100};
constexpr Key kKeyCtrlF5{0x6200}, kKeyCtrlF6{0x6300}, kKeyCtrlF7{0x6400}, kKeyCtrlF8{0x6500};
constexpr Key kKeyCtrlF9{0x6600}, kKeyCtrlF10{0x6700};
constexpr Key kKeyAltF1{0x6800}, kKeyAltF2{0x6900}, kKeyAltF3{0x6A00}, kKeyAltF4{0x6B00};
constexpr Key kKeyAltF10{0x7100};

// Cursor and editing keys.
constexpr Key kKeyUp{0x4800}, kKeyDown{0x5000}, kKeyLeft{0x4B00}, kKeyRight{0x4D00};
constexpr Key kKeyHome{0x4700}, kKeyEnd{0x4F00}, kKeyPgUp{0x4900}, kKeyPgDn{0x5100};
constexpr Key kKeyIns{0x5200}, kKeyDel{0x5300};

// Keys with a character code.
constexpr Key kKeyEnter{0x1C0D}, kKeyEsc{0x011B}, kKeyTab{0x0F09}, kKeyBackspace{0x0E08};
constexpr Key kKeySpace{0x3920};

// Alt letters (character 0).
constexpr Key kKeyAltF{0x2100}, kKeyAltO{0x1800}, kKeyAltP{0x1900}, kKeyAltS{0x1F00}, kKeyAltZ{0x2C00};

// Scan codes the logic tests on their own.
constexpr std::uint8_t kScanF10{0x44};
constexpr std::uint8_t kScanIns{0x52}, kScanDel{0x53};
constexpr std::uint8_t kScanUp{0x48}, kScanDown{0x50}, kScanLeft{0x4B}, kScanRight{0x4D};
