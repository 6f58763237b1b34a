#pragma once
// Writing the pager: read before write, write, read back and compare, and the failure box
// with Cancel and Retry.

#include <cstdint>

#include "app/app.h"
#include "codeplug/codeplug_image.h"

/// The pause with the PC line low that opens a write, in ticks of its speed.
constexpr std::uint16_t writeOpeningPauseTicks(int speedIndex) {
    return speedIndex == 2 ? 9000 : 8000;
}
/// The bits of the image, sent most significant first; each goes at the pager's pace, its
/// pulse due within kWriteBitTicks.
constexpr int kWriteBits = kImageSize * 8;
constexpr std::uint16_t kWriteBitTicks = 65;
/// The budget of the pulse by which the pager confirms the checksum.
constexpr std::uint16_t kWriteCheckTicks = 10000;
/// The fixed pause that ends a write.
constexpr std::uint16_t kWriteClosingPauseTicks = 11000;
/// What a write takes, in ticks, besides its bits when the pager answers every step at once:
/// the opening and the closing pause.
constexpr std::int64_t writePauseTicks(int speedIndex) {
    return std::int64_t{writeOpeningPauseTicks(speedIndex)} + kWriteClosingPauseTicks;
}

/// Runs the whole write command. On success the resume point runs at once; on failure
/// the failure box takes the keys and the resume point waits for Cancel or a later success.
void writeCommand(App& app, ResumePoint resume);
/// The FieldHandler of the failure box: C cancels, R retries, every other key is ignored.
void transferFailedHandler(App& app, Key key);
/// One write link run of the working image; LinkState stays idle on success, failed else.
void writePager(App& app);
