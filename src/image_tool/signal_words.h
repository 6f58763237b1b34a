#pragma once
// What the tool still says when a signal ends it (a series left at its prompt, a read
// interrupted after a write): a text kept ready, written to the error stream by the signal
// handler after the clean-ups.

#include <string_view>

/// Replaces the text; empty for none. Not for use in a signal handler.
void setSignalWords(std::string_view text);
