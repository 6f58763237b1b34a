#pragma once
// 4-Line display setup: the message number length and the handling of the control characters
// BEL, FF, CR and LF.

#include <cstdint>

#include "app/app.h"
#include "screen/text_block.h"

using Text8 = std::array<std::uint8_t, 8>;
/// The "No." digits by bits 4..2 of byte 0xCC; BEL, FF, CR by their bit; LF by its bit.
inline constexpr std::array kNumberLengthTexts{
    cp437Row<8>("2 digit"), cp437Row<8>("3 digit"), cp437Row<8>("4 digit"), cp437Row<8>("5 digit"),
    cp437Row<8>("Disable"), cp437Row<8>("Disable"), cp437Row<8>("Disable"), cp437Row<8>("Disable")};
inline constexpr std::array<Text8, 2> kEnableTexts{cp437Row<8>("Enable"), cp437Row<8>("Disable")};
inline constexpr std::array<Text8, 2> kLfTexts{cp437Row<8>("Check LF"), cp437Row<8>("No Check")};

void paintFourLineSetup(App& app);
/// The handler of a field 0..4.
FieldHandler fourLineHandler(int field);
