#include "codeplug/cap_code_step.h"

#include "codeplug/decimal_entry.h"

std::uint32_t stepCapCode(CodeplugImage& image, int map, int slot) {
    auto digits = numberDigits(readCapCode(image, map, slot).address);
    incrementDigits(digits);
    const std::uint32_t address = applyRangeRule(digits);
    writeCapCodeAddress(image, map, slot, address);
    return address;
}
