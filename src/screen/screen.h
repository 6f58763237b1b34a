#pragma once
// The display and the scratch values every drawing routine shares: the text screen, the
// attribute table in force, the box colours and the conversion register.

#include <array>
#include <cstdint>

#include "screen/attribute_table.h"
#include "screen/text_screen.h"

/// Frame, text and shadow attribute of the next box; each caller sets them before it draws.
struct BoxColours {
    std::uint8_t frame = 0, text = 0, shadow = 0;
};

/// Three bytes, most significant first, and the packed BCD result of the last conversion.
struct ConversionRegister {
    std::array<std::uint8_t, 3> bytes{};
    std::uint32_t bcd = 0;
};

struct Screen {
    TextScreen text;
    AttributeTable attributes;
    BoxColours box;
    ConversionRegister reg;

    std::uint8_t attr(Attr a) const { return attributes[a]; }
};
