#pragma once
// The link's state in the App: how the last run ended and how far it came, its tick grid and
// countdown, its port, and what the write command keeps while its failure box waits.

#include <array>
#include <cstdint>

#include "app/field_handler.h"

struct PortLines;

/// Outcome of the last link step.
enum class LinkState : std::uint8_t {
    idle = 0,
    readBeforeWrite = 0x55,
    readAccepted = 1,
    readBeforeWriteAccepted = 2,
    failed = 0xFF,
};

/// How far the last read or write run came: the step whose label the status area shows.
enum class LinkStage : std::uint8_t {
    start,  ///< before the pager's first answer ("Read-Start", "Write-Start")
    connect,
    sync,
    control1,
    control2,
    control3,
    data,
    check,
};

/// What the caller of the write command still has to do once the command has ended.
using ResumePoint = void (*)(App&);

/// What a link run shares between its steps, and what the write command keeps while its
/// failure box waits for the user.
struct LinkRunState {
    LinkState state = LinkState::idle;
    LinkStage stage = LinkStage::start;

    // The tick grid of the run: edge k lies at gridStart + k tick periods.
    std::int64_t gridStart = 0;
    std::uint16_t divisor = 180;
    /// The tick countdown, kept as the edge at which it reaches zero.
    std::int64_t countdownEdge = 0;
    std::int64_t countdownEnd = 0;  ///< the time of that edge
    bool running = false;
    PortLines* lines = nullptr;  ///< the claimed port of the run; null: no lines to drive

    ResumePoint resume = nullptr;
    FieldHandler savedHandler = nullptr;

    /// Why the last link run could not use its port ("" when it could), for the user.
    std::array<char, 200> portError{};
};
