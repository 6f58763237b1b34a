#include "codeplug/cap_code_step.h"

#include "codeplug/decimal_entry.h"

std::uint32_t stepCapCode(CodeplugImage& image, int map, int slot) {
    auto digits = numberDigits(readCapCode(image, map, slot).address);
    incrementDigits(digits);
    const std::uint32_t address = applyRangeRule(digits);
    writeCapCodeAddress(image, map, slot, address);
    return address;
}

namespace {
// Past the top of the 21 bits, F3 drops the first digit: 2097151 is followed by 0097152, so that
// from there on the addresses go round the 2,000,000 of 0097152..2097151.
constexpr std::uint64_t kFirstAfterRangeRule = kMaxAddress + 1 - 2'000'000;
constexpr std::uint64_t kRound = 2'000'000;
}  // namespace

std::uint32_t capCodeAfterSteps(std::uint32_t address, std::uint64_t steps) {
    const std::uint64_t plain = std::uint64_t{address} + steps;
    if (plain <= kMaxAddress) return static_cast<std::uint32_t>(plain);
    return static_cast<std::uint32_t>(kFirstAfterRangeRule + (plain - kFirstAfterRangeRule) % kRound);
}
