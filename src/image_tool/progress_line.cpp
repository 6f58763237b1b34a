/*
 * Turns the screens the link presents into progress text and estimates how long a run should take.
 * beginCommand sets the start time and the expected length, beginRun names the run, and present
 * then reports the status text, either by rewriting one open line or by printing a line per
 * change. Elapsed time and percentage belong to the whole command, so they carry on across its
 * runs.
 */
#include "image_tool/progress_line.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "link/link_timing.h"
#include "link/read_protocol.h"
#include "link/status_area.h"
#include "link/write_protocol.h"

namespace {

// Divides last so that whole nanoseconds are kept; ticks times divisor must stay below about
// 9.2e9, or the product no longer fits a signed 64-bit integer.
std::int64_t ticksNs(std::int64_t ticks, int speedIndex) {
    return ticks * kTickDivisors[static_cast<std::size_t>(speedIndex)] * 1'000'000'000 /
           std::int64_t{kTimerClockHz};
}

// The run's presenting of the screen and what the command does around it.
constexpr std::int64_t kOverheadNs = 10'000'000;
constexpr std::int64_t kGuessedWriteBitNs = 500'000;

std::string seconds(std::int64_t ns) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(ns) / 1e9);
    return buf;
}

}  // namespace

std::int64_t expectedReadNs(int speedIndex) {
    return ticksNs(readTicksAnsweredAtOnce(speedIndex), speedIndex) + kOverheadNs;
}

std::int64_t expectedWriteNs(int speedIndex) {
    return ticksNs(writePauseTicks(speedIndex), speedIndex) + kWriteBits * kGuessedWriteBitNs + kOverheadNs;
}

void ProgressLine::present(std::span<const std::uint8_t, 4000> cells) {
    if (verbosity_ == Verbosity::quiet) return;
    std::string text = statusAreaText(cells);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const std::int64_t elapsed = clock_->now() - commandStart_;
    if (inPlace_) return rewriteLine(text, elapsed);
    // Per-stage output prints a line only when the status differs from the last one printed.
    if (text == last_) return;
    last_ = text;
    out_ << "  [" << text << "]";
    if (verbosity_ == Verbosity::verbose) out_ << "  " << seconds(elapsed);
    out_ << "\n" << std::flush;
}

void ProgressLine::rewriteLine(const std::string& status, std::int64_t elapsed) {
    // Held at 99 because a run may outlast its estimate: 3 s of 4 s shows 75, 5 s of 4 s shows 99.
    const std::int64_t percent = expected_ > 0 ? std::min<std::int64_t>(99, elapsed * 100 / expected_) : 0;
    out_ << "\r  " << run_ << " [" << status << "]  " << percent << "%  " << seconds(elapsed) << " of about "
         << seconds(expected_) << "\033[K" << std::flush;
    lineOpen_ = true;
}

void ProgressLine::beginCommand(std::int64_t expectedNs) {
    commandStart_ = clock_->now();
    expected_ = expectedNs;
}

void ProgressLine::beginRun(const char* run) {
    run_ = run;
    // Without this, a run that opens with the status the previous run ended on would print no line
    // for it.
    last_.clear();
}

void ProgressLine::endLine() {
    if (!lineOpen_) return;
    out_ << "\n" << std::flush;
    lineOpen_ = false;
}

void ProgressLine::waitingForProcessor(int running) {
    if (verbosity_ == Verbosity::quiet) return;
    endLine();
    out_ << "waiting for a free processor (" << running << (running == 1 ? " transfer" : " transfers")
         << " running)\n"
         << std::flush;
}
