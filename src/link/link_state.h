#pragma once

#include <cstdint>

/// Outcome of the last link step.
enum class LinkState : std::uint8_t {
    idle = 0,
    readBeforeWrite = 0x55,
    readAccepted = 1,
    readBeforeWriteAccepted = 2,
    failed = 0xFF,
};

/// What a link run shares between its steps.
struct LinkRunState {
    LinkState state = LinkState::idle;
};
