#pragma once
// SHA-256 of a few bytes, so that a log names the image file it wrote in a form that
// `sha256sum FILE` confirms.

#include <cstdint>
#include <span>
#include <string>

/// The digest as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::span<const std::uint8_t> bytes);
