#pragma once
// What `show`, `check` and `diff` print about images.

#include <string>
#include <string_view>
#include <vector>

#include "codeplug/codeplug_image.h"

struct Setting;

/// Every setting, grouped and named as the screens show them, then the verdict.
std::string showText(const CodeplugImage& image);
/// A setting's value as `show` prints it (titles in quotes, the display mode with its lengths).
std::string shownValue(const Setting& setting, const CodeplugImage& image);

/// The conditions of the validity test that the image breaks, in words; empty when it passes.
std::vector<std::string> validityFailures(const CodeplugImage& image);
/// The same, each with the bits it tests, and the names of the settings that hold those bits.
struct ValidityFailure {
    std::string text;
    std::vector<std::string> settings;
};
std::vector<ValidityFailure> validityFailuresBySetting(const CodeplugImage& image);
/// The validity test and the checksum, two lines.
std::string verdictText(const CodeplugImage& image);

struct SettingDifference {
    std::string name, a, b;
};
/// The settings whose values differ, in table order; only the bits of bytes first..last count.
std::vector<SettingDifference> differences(const CodeplugImage& a, const CodeplugImage& b, int first = 0,
                                           int last = kImageSize - 1);
std::string diffText(const std::vector<SettingDifference>& diffs, std::string_view nameA,
                     std::string_view nameB);

/// What a read of the pager shows against the image file that should be in it: the settings
/// that differ, and apart from them the pager's own bytes (serial number, byte 0xCA), which a
/// write keeps as the pager has them. The checksum follows the rest and is not listed.
struct VerifyReport {
    std::vector<SettingDifference> differences;  ///< a = the file, b = the pager
    std::vector<SettingDifference> pagerOwned;
};
VerifyReport verifyImage(const CodeplugImage& file, const CodeplugImage& pager);
/// Whether the setting is one that the pager keeps over a write.
bool isPagerOwned(std::string_view name);
