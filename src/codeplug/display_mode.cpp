/*
 * Builds a ten-character label, without a terminating zero, from a message type and a display
 * mode. Types 4, 5 and 6 get fixed words and leave early; the others are checked first, then get
 * their kind, line length and tag length.
 */
#include "codeplug/display_mode.h"

#include <cassert>

MessageTypeLabel messageTypeLabel(int type, int mode) {
    assert(type >= 0 && type < 16 && mode >= 0 && mode < kDisplayModeCount);
    MessageTypeLabel out;
    out.fill(' ');
    out[0] = "0123456789ABCDEF"[type];
    out[1] = '.';
    auto put = [&](std::string_view s) {
        for (std::size_t i = 0; i < s.size() && i + 2 < out.size(); ++i) out[i + 2] = s[i];
    };
    const TagLengths& t = kTagLengths[static_cast<std::size_t>(mode)];
    switch (type) {
        case 4:
            put("Digit-4L");
            return out;
        case 5:
            put("ASCII-4L");
            return out;
        case 6:
            put("Service ");
            return out;
        default:
            break;
    }
    if (!isValidMessageType(type)) {
        put("-Error--");
        return out;
    }
    put((type & 1) ? "ASCII" : "Digit");
    // Type 9 in mode 8 has 14 characters per line and the mid tag length 4, which gives
    // "9.ASCII144".
    const int perLine = type < 8 ? kCharsPerLineLow : kCharsPerLineHigh;
    const int tag = type < 8 ? t.low : type < 12 ? t.mid : t.high;
    out[7] = static_cast<char>('0' + perLine / 10);
    out[8] = static_cast<char>('0' + perLine % 10);
    out[9] = static_cast<char>('0' + tag);
    return out;
}
