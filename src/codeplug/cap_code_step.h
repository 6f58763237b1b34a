#pragma once
// The next cap code of a series, stepped exactly as F3 steps it on the map screen: one up
// in the seven digits, then the 21-bit range rule.

#include <cstdint>

#include "codeplug/codeplug_image.h"

/// Steps the address of the slot (0..5) of the map (0..2); returns it.
std::uint32_t stepCapCode(CodeplugImage& image, int map, int slot);

/// The address that `steps` presses of F3 give from `address` (at most 2097151), at once.
std::uint32_t capCodeAfterSteps(std::uint32_t address, std::uint64_t steps);
