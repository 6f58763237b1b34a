#pragma once
// The UTF-8 form of text outside the screen: file names on disk, the image tool's printouts.

#include <string>

/// Appends `u` in UTF-8. Every code page 437 glyph lies below U+10000, so three bytes at most.
inline void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | u >> 6);
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | u >> 12);
        out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}
