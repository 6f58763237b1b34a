#pragma once
// Where Down and Up move the highlight bar of each pull-down menu.

#include <array>
#include <cstdint>

/// The I/O addresses of LPT1..LPT3; 0 for an absent port.
using PortAddresses = std::array<std::uint16_t, 3>;

/// The item below `index` in `menu`; the System menu skips to LPT1 at an absent port.
int barDown(int menu, int index, const PortAddresses& ports);
/// The item above `index` in `menu`; the System menu steps over absent ports.
int barUp(int menu, int index, const PortAddresses& ports);
