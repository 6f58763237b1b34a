#pragma once
// Character codes as the text form writes them: in double quotes, codes 0x20..0x7E as they
// are (quote and backslash escaped as \" and \\), every other code as \xNN.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string quoteCodes(std::span<const std::uint8_t> codes);

/// Reads such a string back, where any other character stands for its code page 437 code.
/// False, with the reason, when the text is none.
bool parseQuotedCodes(std::string_view text, std::vector<std::uint8_t>* codes, std::string* why);
