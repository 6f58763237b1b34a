#pragma once
// The text display and the keyboard as the logic sees them.

#include <cstdint>
#include <span>
#include <string>

#include "keys/key_codes.h"

/// Presents the 4000-byte cell buffer (character, attribute per cell) on a real display.
struct Terminal {
    virtual ~Terminal() = default;
    /// True when the monochrome attribute set is to be used.
    virtual bool monochrome() const = 0;
    virtual void present(std::span<const std::uint8_t, 4000> cells) = 0;
    /// The text cursor: hidden, or shown as an underline at the cell.
    virtual void setCursor(bool visible, int row, int col) = 0;
    /// A short sound where the design sounds none of its own (the terminal bell).
    virtual void beep() {}
};

/// BIOS key codes, one per key stroke.
struct KeySource {
    virtual ~KeySource() = default;
    /// Blocks until a key arrives. Returns false when input has ended (end of file, hang-up).
    virtual bool waitKey(Key* key) = 0;
    virtual bool keyWaiting() = 0;
    /// Drops every key typed so far (the design masks the keyboard during a link run).
    virtual void discardPending() = 0;
};
