#pragma once
// Reading the pager: the read box, the read protocol and the acceptance of its image.

#include <cstdint>

#include "app/app.h"
#include "codeplug/codeplug_image.h"
#include "link/link_timing.h"

/// The pause with the PC line low that opens a read, in ticks of its speed.
constexpr std::uint16_t readOpeningPauseTicks(int speedIndex) {
    return speedIndex == 2 ? 550 : 500;
}
/// Each bit cycle holds the PC line high for this many ticks, then low for as many.
constexpr std::uint16_t kReadBitHalfTicks = 4;
/// What a read takes, in ticks, when the pager answers every step at once: the opening pause,
/// a bit cycle per bit of the image, and the pause and tone that end it.
constexpr std::int64_t readTicksAnsweredAtOnce(int speedIndex) {
    return readOpeningPauseTicks(speedIndex) + std::int64_t{kImageSize} * 8 * 2 * kReadBitHalfTicks +
           kEndPauseTicks + kEndToneTicks;
}

/// The read box over the screen for the length of readPager.
void readCommand(App& app);
/// One read link run. LinkState on entry: readBeforeWrite asks for a read before write,
/// anything else for a plain read; on exit readAccepted, readBeforeWriteAccepted or failed.
void readPager(App& app);
