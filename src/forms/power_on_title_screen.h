#pragma once
// Power ON display title: what the pager shows when it is switched on, and the user's own
// 14-character title.

#include <cstdint>

#include "app/app.h"
#include "screen/text_block.h"

/// The power-on display type, by bits 2..0 of byte 0xC7.
inline constexpr std::array kPowerOnTypeTexts{
    cp437Row<16>("  \" User set\"   "), cp437Row<16>("1=VOICE MESSAGE"),  cp437Row<16>("2=RAINY DAY !!!"),
    cp437Row<16>("3=HAPPY HOLIDAYS"),   cp437Row<16>("4=HAPPY BIRTHDAY"), cp437Row<16>("5=INVALID TYPE"),
    cp437Row<16>("6=INVALID TYPE"),     cp437Row<16>("7=INVALID TYPE")};

void paintPowerOnTitle(App& app);
/// The handler of a field 0..14: the type handler on field 0, the text handler on 1..14.
FieldHandler powerOnTitleHandler(int field);
