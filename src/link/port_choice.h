#pragma once
// Which parallel port the link uses, and the PC line's rest level on it.

#include <cstdint>
#include <string_view>

#include "app/app.h"

/// The address the table of ports gives for LPT1..LPT3 (0: absent).
std::uint16_t portAddress(const App& app, int index);
/// Start-up: the port base of the chosen port; an absent port gives way to LPT1 (port
/// index 0, whatever its address). Then the rest level.
void takePortAtStartUp(App& app);
/// The System menu's choice: port index, port base, rest level on the new port.
void useLinkPort(App& app, std::uint8_t index);
/// 0xFD on the data register of the port in use. With no port there is nothing to drive.
void writeRestLevel(App& app);
/// Why the last use of the port failed (open, claim), or "" when it did not; main prints
/// it after the terminal is given back.
const char* linkPortError(const App& app);
/// Keeps the reason a port could not be used, cut to the space App has for it.
void keepPortError(App& app, std::string_view text);
