#pragma once
// The PC speaker through the Linux input subsystem where it can be written, else the
// terminal bell.

#include <memory>
#include <string>

#include "platform/speaker.h"

struct Terminal;

/// Looks for an input device that plays tones (the pcspkr driver); without one, a tone
/// rings the terminal's bell instead.
std::unique_ptr<Speaker> openSpeaker(Terminal& bell);
/// An input event device at a known path; null when it
/// cannot be opened for writing or plays no tones.
std::unique_ptr<Speaker> openInputSpeaker(const std::string& device);
/// A speaker writing tone events to `fd`, already checked; the speaker closes it. A signal
/// that ends the program silences a tone still sounding (see signal_cleanup.h).
std::unique_ptr<Speaker> adoptInputSpeaker(int fd);
