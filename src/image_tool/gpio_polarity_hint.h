#pragma once
// A GPIO cable of the wrong polarity fails early in the handshake with nothing to show for
// it: the level of the pager's line at rest tells it, and which way to set ,active-low.

#include <string>

#include "platform/port_lines.h"

/// After a read that the pager answered failed before its data phase: when `lines` are a GPIO
/// cable whose IN line reads low while both sides rest (the pager's line rests high), the
/// sentence that names the fix in the port variable `variable`, beginning "; "; else empty.
std::string gpioPolarityHint(PortLines& lines, const std::string& variable);
