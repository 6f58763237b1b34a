#pragma once
// The Linux console's key codes (its keyboard in medium raw mode: one byte a key, the release
// with bit 7) to BIOS key codes, with the layout the console's own key table gives. Every key
// the PC keyboard had reaches the program as itself: Ctrl-F1..F10, Alt-F1..F10, Shift-Tab.
// Ctrl-Alt-Fn is not a key but a request to switch consoles. No I/O here.

#include <array>
#include <cstdint>

#include "keys/key_codes.h"

/// The console's key table as KDGKBENT reads it: for each of the maps plain, Shift, AltGr and
/// Shift-AltGr, the key symbol of every key code below 128 (0 where the map has none).
struct ConsoleKeymap {
    static constexpr int kMaps = 4;
    std::array<std::array<std::uint16_t, 128>, kMaps> symbols{};
};

/// A table of the US layout, as the kernel's default key table has it: for tests and for a
/// console whose table cannot be read.
ConsoleKeymap usConsoleKeymap();

/// The modifiers held.
enum ConsoleModifier : std::uint8_t {
    kConsoleShift = 1 << 0,
    kConsoleAltGr = 1 << 1,
    kConsoleCtrl = 1 << 2,
    kConsoleAlt = 1 << 3,
};

class ConsoleScanCodes {
  public:
    explicit ConsoleScanCodes(const ConsoleKeymap& keymap = usConsoleKeymap(), bool numLock = false,
                              bool capsLock = false);

    void feed(std::uint8_t byte);
    bool hasKey() const { return count_ > 0; }
    bool next(Key* key);
    /// The console (1..12) that Ctrl-Alt-Fn asked for since the last call, else 0.
    int takeConsoleSwitch();
    /// Forgets decoded keys and takes the modifiers of `kernelShiftState` (TIOCLINUX's shift
    /// state: a bit for each modifier the key table knows) as the ones held now, for when key
    /// strokes were discarded unseen or the console was left and came back.
    void resync(std::uint8_t kernelShiftState);

  private:
    void press(std::uint8_t code);
    void release(std::uint8_t code);
    void push(Key key);
    Key keyFor(std::uint8_t code) const;
    Key characterKey(std::uint8_t code) const;
    std::uint8_t modifierOf(std::uint8_t code) const;
    std::uint8_t held() const;

    ConsoleKeymap keymap_;
    bool numLock_, capsLock_;
    std::array<bool, 128> down_{};  ///< modifier keys held (a held key repeats: a set, not a count)
    std::uint8_t resynced_ = 0;     ///< ConsoleModifier bits held when the strokes were not seen
    int skip_ = 0;                  ///< bytes left of a key code above 127
    int consoleSwitch_ = 0;
    std::array<Key, 64> queue_{};
    int first_ = 0, count_ = 0;
};
