#include "platform/console_scan_codes.h"

#include <string_view>

#include "charset/cp437.h"

namespace {

constexpr Key kNoKey = 0;  // no BIOS key code is 0

// Key symbols as the kernel writes them: a type in the high byte, a value in the low one;
// a character of the Unicode key table comes with 0xF000 over it.
constexpr int kTypeLatin = 0, kTypeShift = 7, kTypeLetter = 11;
constexpr int typeOf(std::uint16_t symbol) {
    return symbol >> 8;
}
constexpr int valueOf(std::uint16_t symbol) {
    return symbol & 0xFF;
}
constexpr bool isUnicode(std::uint16_t symbol) {
    return typeOf(symbol) >= 0xF0;
}

// The modifier bits of a key symbol of type "shift", as the kernel numbers them (Shift, AltGr,
// Ctrl, Alt, then the left and right forms of Shift and Ctrl).
constexpr std::uint8_t modifierOfShiftValue(int value) {
    constexpr std::array<std::uint8_t, 8> bits{kConsoleShift, kConsoleAltGr, kConsoleCtrl, kConsoleAlt,
                                               kConsoleShift, kConsoleShift, kConsoleCtrl, kConsoleCtrl};
    return value < 8 ? bits[static_cast<std::size_t>(value)] : std::uint8_t{0};
}

// Key codes of the PC keyboard that the layout does not move.
constexpr std::uint8_t kCodeEsc = 1, kCodeBackspace = 14, kCodeTab = 15, kCodeEnter = 28, kCodeSpace = 57;
constexpr std::uint8_t kCodeF1 = 59, kCodeF10 = 68, kCodeF11 = 87, kCodeF12 = 88;
constexpr std::uint8_t kCodeKeypadFirst = 71, kCodeKeypadLast = 83, kCodeKeypadEnter = 96;
constexpr std::uint8_t kCodeKeypadStar = 55, kCodeKeypadMinus = 74, kCodeKeypadPlus = 78,
                       kCodeKeypadSlash = 98;
constexpr std::uint8_t kCodeGreyFirst = 102, kCodeGreyLast = 111;

// The cursor and editing keys by their BIOS scan code: plain (Shift too), Ctrl, Alt.
struct CursorKey {
    std::uint8_t scan, ctrl, alt;
};
constexpr std::array<CursorKey, 10> kCursorKeys{{{0x47, 0x77, 0x97},
                                                 {0x48, 0x8D, 0x98},
                                                 {0x49, 0x84, 0x99},
                                                 {0x4B, 0x73, 0x9B},
                                                 {0x4D, 0x74, 0x9D},
                                                 {0x4F, 0x75, 0x9F},
                                                 {0x50, 0x91, 0xA0},
                                                 {0x51, 0x76, 0xA1},
                                                 {0x52, 0x92, 0xA2},
                                                 {0x53, 0x93, 0xA3}}};
// Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del: the grey keys' order in key codes.
constexpr std::array<std::uint8_t, 10> kGreyScan{0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};

Key cursorKey(std::uint8_t scan, std::uint8_t held) {
    for (const CursorKey& k : kCursorKeys) {
        if (k.scan != scan) continue;
        if (held & (kConsoleAlt | kConsoleAltGr)) return makeKey(k.alt, 0);
        if (held & kConsoleCtrl) return makeKey(k.ctrl, 0);
        return makeKey(k.scan, 0);
    }
    return kNoKey;  // the keypad's 5 without Num Lock
}

// F1..F12 (n from 1) with the modifiers held; Alt before Ctrl before Shift, as the BIOS has it.
Key functionKey(int n, std::uint8_t held) {
    const bool alt = (held & (kConsoleAlt | kConsoleAltGr)) != 0, ctrl = (held & kConsoleCtrl) != 0;
    const bool shift = (held & kConsoleShift) != 0;
    int scan = 0;
    if (n <= 10)
        scan = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    else
        scan = alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85;
    return makeKey(static_cast<std::uint8_t>(scan + (n <= 10 ? n - 1 : n - 11)), 0);
}

// Keys whose BIOS code has a fixed character: plain, Shift, Ctrl, Alt.
struct FixedKey {
    std::uint8_t code;
    Key plain, shift, ctrl, alt;
};
constexpr std::array<FixedKey, 9> kFixedKeys{{
    {kCodeEsc, kKeyEsc, kKeyEsc, kKeyEsc, 0x0100},
    {kCodeBackspace, kKeyBackspace, kKeyBackspace, 0x0E7F, 0x0E00},
    {kCodeTab, kKeyTab, 0x0F00, 0x9400, 0xA500},
    {kCodeEnter, kKeyEnter, kKeyEnter, 0x1C0A, 0x1C00},
    {kCodeKeypadEnter, kKeyEnter, kKeyEnter, 0x1C0A, 0x1C00},
    {kCodeKeypadStar, 0x372A, 0x372A, 0x9600, 0x3700},
    {kCodeKeypadMinus, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {kCodeKeypadPlus, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {kCodeKeypadSlash, 0x352F, 0x352F, 0x9500, 0xA400},
}};

// The digits and the point of the keypad with Num Lock, in key code order from 71.
constexpr std::string_view kKeypadChars = "789-456+1230.";

// Ctrl and a character key: the control character of a letter or of @ [ \ ] ^ _, and the few
// others the BIOS gives.
Key ctrlKey(std::uint8_t code, char32_t c) {
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= '@' && c <= '_') return makeKey(code, static_cast<std::uint8_t>(c & 0x1F));
    if (c == '2') return 0x0300;
    if (c == '6') return 0x071E;
    if (c == '-') return 0x0C1F;
    if (c == ' ') return kKeySpace;
    return kNoKey;
}

// Alt and a character key: the key's scan code alone; the top row has codes of its own.
Key altKey(std::uint8_t code) {
    if (code == kCodeSpace) return kKeySpace;  // the BIOS keeps the blank for Alt-Space
    if (code >= 2 && code <= 13) return makeKey(static_cast<std::uint8_t>(code + 0x76), 0);
    return makeKey(code, 0);
}

// The character of a key symbol, or 0 where it is none.
char32_t characterOf(std::uint16_t symbol) {
    if (isUnicode(symbol)) return static_cast<char32_t>(symbol ^ 0xF000);
    const int type = typeOf(symbol);
    if (type == kTypeLatin || type == kTypeLetter) return static_cast<char32_t>(valueOf(symbol));
    return 0;
}

}  // namespace

ConsoleKeymap usConsoleKeymap() {
    ConsoleKeymap map;
    auto row = [&](std::uint8_t first, std::string_view plain, std::string_view shifted) {
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const bool letter = plain[i] >= 'a' && plain[i] <= 'z';
            const auto type = static_cast<std::uint16_t>((letter ? kTypeLetter : kTypeLatin) << 8);
            map.symbols[0][first + i] =
                static_cast<std::uint16_t>(type | static_cast<std::uint8_t>(plain[i]));
            map.symbols[1][first + i] =
                static_cast<std::uint16_t>(type | static_cast<std::uint8_t>(shifted[i]));
        }
    };
    row(2, "1234567890-=", "!@#$%^&*()_+");
    row(16, "qwertyuiop[]", "QWERTYUIOP{}");
    row(30, "asdfghjkl;'`", "ASDFGHJKL:\"~");
    row(43, "\\zxcvbnm,./", "|ZXCVBNM<>?");
    row(kCodeSpace, " ", " ");
    auto modifier = [&](std::uint8_t code, int value) {
        for (auto& symbols : map.symbols) symbols[code] = static_cast<std::uint16_t>(kTypeShift << 8 | value);
    };
    modifier(42, 0);   // Shift
    modifier(54, 0);   // right Shift
    modifier(29, 2);   // Ctrl
    modifier(97, 2);   // right Ctrl
    modifier(56, 3);   // Alt
    modifier(100, 1);  // right Alt: AltGr, as in the kernel's own table
    return map;
}

ConsoleScanCodes::ConsoleScanCodes(const ConsoleKeymap& keymap, bool numLock, bool capsLock)
    : keymap_(keymap), numLock_(numLock), capsLock_(capsLock) {}

void ConsoleScanCodes::feed(std::uint8_t byte) {
    if (skip_ > 0) {
        --skip_;  // a key code above 127: no key of the PC keyboard
        return;
    }
    const auto code = static_cast<std::uint8_t>(byte & 0x7F);
    if (code == 0) {
        skip_ = 2;
        return;
    }
    if (byte & 0x80)
        release(code);
    else
        press(code);
}

std::uint8_t ConsoleScanCodes::modifierOf(std::uint8_t code) const {
    const std::uint16_t symbol = keymap_.symbols[0][code];
    return !isUnicode(symbol) && typeOf(symbol) == kTypeShift ? modifierOfShiftValue(valueOf(symbol))
                                                              : std::uint8_t{0};
}

std::uint8_t ConsoleScanCodes::held() const {
    std::uint8_t bits = resynced_;
    for (std::size_t code = 0; code < down_.size(); ++code)
        if (down_[code]) bits |= modifierOf(static_cast<std::uint8_t>(code));
    return bits;
}

void ConsoleScanCodes::press(std::uint8_t code) {
    if (const std::uint8_t modifier = modifierOf(code); modifier != 0) {
        down_[code] = true;  // held keys repeat: a set, not a count
        return;
    }
    constexpr std::uint8_t kCodeCapsLock = 58, kCodeNumLock = 69;
    if (code == kCodeCapsLock) {
        capsLock_ = !capsLock_;
        return;
    }
    if (code == kCodeNumLock) {
        numLock_ = !numLock_;
        return;
    }
    const std::uint8_t h = held();
    const int fn = code >= kCodeF1 && code <= kCodeF10    ? code - kCodeF1 + 1
                   : code == kCodeF11 || code == kCodeF12 ? code - kCodeF11 + 11
                                                          : 0;
    if (fn > 0 && (h & kConsoleCtrl) && (h & (kConsoleAlt | kConsoleAltGr))) {
        consoleSwitch_ = fn;
        return;
    }
    if (fn > 0) return push(functionKey(fn, h));
    if (const Key k = keyFor(code); k != kNoKey) push(k);
}

void ConsoleScanCodes::release(std::uint8_t code) {
    if (const std::uint8_t modifier = modifierOf(code); modifier != 0) {
        down_[code] = false;
        resynced_ = static_cast<std::uint8_t>(resynced_ & ~modifier);
    }
}

Key ConsoleScanCodes::keyFor(std::uint8_t code) const {
    const std::uint8_t h = held();
    for (const FixedKey& k : kFixedKeys) {
        if (k.code != code) continue;
        if (h & (kConsoleAlt | kConsoleAltGr)) return k.alt;
        if (h & kConsoleCtrl) return k.ctrl;
        return h & kConsoleShift ? k.shift : k.plain;
    }
    if (code >= kCodeGreyFirst && code <= kCodeGreyLast)
        return cursorKey(kGreyScan[code - kCodeGreyFirst], h);
    if (code >= kCodeKeypadFirst && code <= kCodeKeypadLast) {
        const bool digits = numLock_ != ((h & kConsoleShift) != 0);
        if (digits && (h & (kConsoleCtrl | kConsoleAlt | kConsoleAltGr)) == 0)
            return makeKey(code, static_cast<std::uint8_t>(kKeypadChars[code - kCodeKeypadFirst]));
        return cursorKey(code, h);
    }
    return characterKey(code);
}

Key ConsoleScanCodes::characterKey(std::uint8_t code) const {
    const std::uint8_t h = held();
    const bool shift = (h & kConsoleShift) != 0, altGr = (h & kConsoleAltGr) != 0;
    std::size_t map = (shift ? 1u : 0u) | (altGr ? 2u : 0u);
    if (capsLock_ && typeOf(keymap_.symbols[map][code]) == kTypeLetter) map ^= 1u;
    char32_t c = characterOf(keymap_.symbols[map][code]);
    // Right Alt where the layout has nothing on that key is Alt, as on the PC keyboard.
    const bool alt = (h & kConsoleAlt) != 0 || (altGr && c == 0);
    const char32_t plain = characterOf(keymap_.symbols[0][code]);
    if (alt) return plain == 0 ? kNoKey : (h & kConsoleCtrl) ? kNoKey : altKey(code);
    if (h & kConsoleCtrl) return plain == 0 ? kNoKey : ctrlKey(code, plain);
    if (c == 0 || c < 0x20 || c == 0x7F) return kNoKey;
    const std::optional<std::uint8_t> cp = cp437FromUnicode(c);
    return cp ? makeKey(code, *cp) : kNoKey;  // a character the screen's code page lacks
}

void ConsoleScanCodes::push(Key key) {
    if (count_ == static_cast<int>(queue_.size())) return;  // a full buffer beeps on the PC; here it drops
    queue_[static_cast<std::size_t>((first_ + count_) % static_cast<int>(queue_.size()))] = key;
    ++count_;
}

bool ConsoleScanCodes::next(Key* key) {
    if (count_ == 0) return false;
    *key = queue_[static_cast<std::size_t>(first_)];
    first_ = (first_ + 1) % static_cast<int>(queue_.size());
    --count_;
    return true;
}

int ConsoleScanCodes::takeConsoleSwitch() {
    const int n = consoleSwitch_;
    consoleSwitch_ = 0;
    return n;
}

void ConsoleScanCodes::resync(std::uint8_t kernelShiftState) {
    down_.fill(false);
    resynced_ = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (kernelShiftState & (1 << bit)) resynced_ |= modifierOfShiftValue(bit);
    first_ = count_ = 0;
    skip_ = 0;
    consoleSwitch_ = 0;
}
