#pragma once
// The switches /P1../P3 (port) and /S1../S3 (speed), parsed as the DOS command tail.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

struct CommandLine {
    std::uint8_t portIndex = 0;   ///< LPT1
    std::uint8_t speedIndex = 1;  ///< middle speed
};

/// The command tail: the arguments joined by single blanks.
std::string commandTail(int argc, const char* const* argv);
/// False on a malformed tail; `out` is then unchanged.
bool parseCommandLine(std::string_view tail, CommandLine* out);
/// The usage text: five rows of 80 characters, each followed by a newline.
std::string usageText();
