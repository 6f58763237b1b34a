#pragma once
// The screen program's command line: its tail as DOS gave it, and the usage text shown when the
// link switches of that tail (link/link_switches.h) are malformed.

#include <string>

/// The command tail: the arguments joined by single blanks.
std::string commandTail(int argc, const char* const* argv);
/// The usage text: five rows of 80 characters, each followed by a newline.
std::string usageText();
