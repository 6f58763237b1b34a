#pragma once
// Icon display setup: the reception icon trigger timing of each map, the public data bank icon
// and the paging source tone display timing.

#include <cstdint>

#include "app/app.h"
#include "screen/text_block.h"

/// Reception icon trigger timing, by the two auxiliary bits of slot A2.
inline constexpr std::array kIconTimingTexts{cp437Row<16>("    No Delay    "),
                                             cp437Row<16>("Delay 30 second"), cp437Row<16>("Delay 60 second"),
                                             cp437Row<16>("Delay 180 second")};
/// Paging source tone display timing, by bits 3..1 of byte 0xC5.
inline constexpr std::array kToneTimingTexts{
    cp437Row<17>("Delay 0.25 second"), cp437Row<17>("Delay 0.5 second"),  cp437Row<17>("Delay 0.75 second"),
    cp437Row<17>("Delay 1 second"),    cp437Row<17>("Delay 1.25 second"), cp437Row<17>("Delay 1.5 second"),
    cp437Row<17>("Delay 1.75 second"), cp437Row<17>("Delay 2 second")};

void paintIconSetup(App& app);
/// The handler of a field 0..4.
FieldHandler iconSetupHandler(int field);
