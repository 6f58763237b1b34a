#include "platform/console_keyboard.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

// The console's key table, as it stands for every console.
ConsoleKeymap readKeymap(int fd) {
    ConsoleKeymap map;
    for (int table = 0; table < ConsoleKeymap::kMaps; ++table)
        for (int code = 0; code < 128; ++code) {
            kbentry entry{static_cast<unsigned char>(table), static_cast<unsigned char>(code), 0};
            if (ioctl(fd, KDGKBENT, &entry) == 0)
                map.symbols[static_cast<std::size_t>(table)][static_cast<std::size_t>(code)] = entry.kb_value;
        }
    return map;
}

// TIOCLINUX 6: the modifiers the console knows to be held.
std::uint8_t heldModifiers(int fd) {
    char request[2] = {6, 0};
    return ioctl(fd, TIOCLINUX, request) == 0 ? static_cast<std::uint8_t>(request[0]) : std::uint8_t{0};
}

}  // namespace

int ConsoleKeyboard::formerMode(int fd) {
    int mode = -1;
    if (ioctl(fd, KDGKBMODE, &mode) != 0) return -1;
    return mode == K_XLATE || mode == K_UNICODE ? mode : -1;
}

bool ConsoleKeyboard::take(int fd) {
    if (active()) return true;
    const int mode = formerMode(fd);
    if (mode < 0) return false;
    const ConsoleKeymap keymap = readKeymap(fd);
    char leds = 0;
    if (ioctl(fd, KDGKBLED, &leds) != 0) leds = 0;
    if (ioctl(fd, KDSKBMODE, K_MEDIUMRAW) != 0) return false;  // not this user's console
    codes_ = ConsoleScanCodes(keymap, (leds & LED_NUM) != 0, (leds & LED_CAP) != 0);
    codes_.resync(heldModifiers(fd));
    fd_ = fd;
    mode_ = mode;
    return true;
}

void ConsoleKeyboard::giveBack() {
    if (!active()) return;
    ioctl(fd_, KDSKBMODE, mode_);
    // Key codes still unread (the release of the last key) would reach the shell as characters.
    tcflush(fd_, TCIFLUSH);
    fd_ = -1;
}

void ConsoleKeyboard::feed(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        codes_.feed(b);
        if (const int console = codes_.takeConsoleSwitch(); console > 0 && active()) {
            ioctl(fd_, VT_ACTIVATE, console);
            // The Ctrl and Alt held for the switch are let go on the other console.
            codes_.resync(0);
        }
    }
}

void ConsoleKeyboard::afterDiscard() {
    if (active()) codes_.resync(heldModifiers(fd_));
}
