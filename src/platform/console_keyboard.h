#pragma once
// The keyboard of the Linux console the program runs on, for the run in the console's own
// medium raw mode: the program then reads key codes and makes every key of the PC keyboard
// itself (console_scan_codes.h), Ctrl-Alt-Fn included, which it passes on as a switch of
// consoles. The mode is this console's alone; the key table, which every console shares,
// stays as it is.

#include <cstdint>
#include <span>

#include "platform/console_scan_codes.h"

class ConsoleKeyboard {
  public:
    /// The keyboard mode of the console on `fd`, or -1 where `fd` is no console whose mode
    /// this program may change (a pseudo-terminal, a serial line, a mode already raw).
    static int formerMode(int fd);

    /// Reads the console's layout and lock keys and puts its keyboard into medium raw mode.
    /// False, with nothing changed, where that cannot be done.
    bool take(int fd);
    /// Puts back the mode `take` found. Safe to call more than once.
    void giveBack();
    bool active() const { return fd_ >= 0; }
    int mode() const { return mode_; }

    /// Bytes read from the console, while active.
    void feed(std::span<const std::uint8_t> bytes);
    bool hasKey() const { return codes_.hasKey(); }
    bool next(Key* key) { return codes_.next(key); }
    /// Key strokes were thrown away unread: the modifiers are taken from the console again.
    void afterDiscard();

  private:
    ConsoleScanCodes codes_;
    int fd_ = -1;
    int mode_ = -1;
};
