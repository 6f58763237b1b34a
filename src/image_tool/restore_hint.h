#pragma once
// The command the tool prints to put a pager back: `write --force` of a file, with the pager's
// own serial number, on the same port at the same speed, as one line a shell runs as it is.

#include <cstdint>
#include <string>
#include <string_view>

#include "link/link_switches.h"

/// `file` as the operand of a command line: quoted for the shell, and never taken for an
/// option (a name starting with "-" is written "./NAME") or for a link switch (a file "/P1"
/// is written "//P1"). "-" stays standard input.
std::string operandWord(std::string_view file);

/// "rv417k-image write --force --serial SERIAL /Pn /Sn FILE". --serial is there in every case:
/// a pager whose own image fails the tests would otherwise take the file's serial number.
std::string writeCommandLine(const LinkSwitches& link, const std::string& file, std::uint32_t serial);
