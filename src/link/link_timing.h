#pragma once
// The tick countdown, the two lines and the waits built on them; how a link run begins
// and ends. Every time is counted in ticks of the speed's period on a grid that starts
// with the run: the countdown reaches zero on a tick edge, never between two.

#include <array>
#include <cstdint>
#include <span>

#include "app/app.h"
#include "platform/timer_clock.h"

/// Divisors of the timer clock (kTimerClockHz) by speed index: 100.57, 150.86 and 82.13 us.
constexpr std::array<std::uint16_t, 3> kTickDivisors{120, 180, 98};

constexpr std::uint16_t kToneFailed = 597;     ///< 1,998.6 Hz
constexpr std::uint16_t kToneAccepted = 1193;  ///< 1,000.2 Hz
/// 500.1 Hz: an octave below the accepted read, so that the two reads of a write sound
/// unlike a finished plain read.
constexpr std::uint16_t kToneReadBeforeWrite = 2386;

/// Time of tick edge k of the run (edge 0 is the start of the run).
std::int64_t tickEdgeTime(const LinkRunState& link, std::int64_t k);
/// The number of the last tick edge at or before time t.
std::int64_t tickEdgeAt(const LinkRunState& link, std::int64_t t);

/// Takes the port and starts the tick grid at the speed index's period.
void beginLinkRun(App& app);
/// False when the run has no port at all (every address of the table is 0).
bool linkHasPort(const App& app);

void setTickCountdown(App& app, std::uint16_t n);
std::uint16_t tickCountdown(App& app);
/// Sets the countdown to n and returns when it is zero.
void waitTicks(App& app, std::uint16_t n);
/// Returns when the countdown that is running is zero.
void waitCountdown(App& app);

void setPcLine(App& app, bool high);
/// One read of the status register, bit 6.
bool pagerLine(App& app);
/// Polls the pager line against the running countdown; the line is read at least once.
bool awaitPagerLevel(App& app, bool high);
/// Low, then high, both within the one running countdown.
bool awaitPagerPulse(App& app);

/// The pause that ends a read run, then how long its tone sounds.
constexpr std::uint16_t kEndPauseTicks = 5000, kEndToneTicks = 3000;
/// The pause of kEndPauseTicks, the tone of the divisor for kEndToneTicks, then releaseLink.
void endLinkRun(App& app, std::uint16_t toneDivisor);
/// PC line low, the port and the clock given back; keys typed during the run dropped.
void releaseLink(App& app);
/// Records the stage of the run and shows its label in the status area.
void enterLinkStage(App& app, LinkStage stage, std::span<const std::uint8_t, 7> label);
/// "Error!", LinkState failed, and endLinkRun with the error tone.
void failLink(App& app);

/// Shows the screen as it is; called only where no short budget is running.
void presentLinkScreen(App& app);
