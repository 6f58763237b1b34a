#pragma once
// The RV417K_LPTn values that put the simulated pager on a port: "sim" (EEPROM in memory)
// or "sim:FILE", either followed by ",fault=KIND".

#include <string>

#include "platform/link_clock.h"
#include "platform/port_table.h"

/// Sets up the port `index` for such a value; a malformed value or an EEPROM file that
/// cannot be used gives false and a message naming the variable.
bool setUpSimulatedPort(int index, const std::string& value, LinkClock* clock, PortEntry* entry,
                        std::string* err);

/// The system's probe, with the simulated pager for the "sim" values.
PortProbe systemPortProbeWithSimulator();

/// Builds the table from the environment and the system's ports.
bool buildSystemPortTable(PortTable* table, LinkClock* clock, std::string* err);
