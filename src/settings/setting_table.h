#pragma once
// Every setting of the image by name, grouped as the ten screens group them, together with
// the bits that no screen names. Between them the settings cover each bit of the 256 bytes
// exactly once, so that a text form made of one line per setting loses nothing.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codeplug/codeplug_image.h"
#include "screen/screen_id.h"

/// The ten screens, in the order of their screen ids, and the bytes that no screen edits.
enum class SettingGroup : std::uint8_t {
    map1,
    map2,
    map3,
    displayMode,
    dealerSerial,
    iconSetup,
    operationSetup,
    powerOnTitle,
    rfReceiver,
    fourLine,
    notEdited,
};

/// The screen of a group, kNoScreen for none; a group's value is its screen's id.
constexpr ScreenId screenOf(SettingGroup group) {
    return group < SettingGroup::notEdited ? static_cast<ScreenId>(group) : kNoScreen;
}
static_assert(screenOf(SettingGroup::map1) == ScreenId::map1 &&
              screenOf(SettingGroup::displayMode) == ScreenId::displayMode &&
              screenOf(SettingGroup::dealerSerial) == ScreenId::dealerSerial &&
              screenOf(SettingGroup::fourLine) == ScreenId::fourLine &&
              screenIndex(ScreenId::fourLine) + 1 == static_cast<std::size_t>(SettingGroup::notEdited));

struct GroupInfo {
    SettingGroup group;
    std::string_view title;   ///< the screen's own name
    std::string_view hotKey;  ///< the tag in its window border
};
GroupInfo groupInfo(SettingGroup group);

/// How a setting's value is encoded and written.
enum class ValueKind : std::uint8_t {
    enableFlag,  ///< ENB / DSB
    address,     ///< 21-bit cap code address, seven digits
    alertingType,
    dataFeature,
    messageType,   ///< label under the image's display mode
    displayMode,   ///< 1..16
    dealerNumber,  ///< seven character codes
    serialNumber,  ///< seven digits
    iconTiming,
    yesNo,          ///< bit set means Yes
    yesNoInverted,  ///< bit clear means Yes
    toneTiming,
    delaySeconds,  ///< 2(k + 1) seconds
    powerOnType,
    powerOnText,  ///< fourteen character codes
    baudRate,
    frequency,  ///< (N + 1,000,000) x 100 Hz
    polarity,
    level,
    rfWidth,   ///< by the image's baud rate
    pllWidth,  ///< by the image's baud rate
    numberLength,
    enableDisable,
    lfCheck,
    spareBits,      ///< bits of an edited byte that no screen names
    reservedBytes,  ///< whole bytes that no screen edits
    checksum,
};

/// A field of `length` bytes (1..3) read as one big-endian word, of which `mask` holds the
/// value. Text and byte-range settings use `offset` and `length` alone.
struct Setting {
    std::string name;   ///< e.g. "map1.a1.mode_a.alerting_type"
    std::string label;  ///< the screen's words for it
    SettingGroup group;
    ValueKind kind;
    int offset = 0;
    int length = 1;
    std::uint32_t mask = 0xFF;
    int map = -1;   ///< 0..2 for the settings of one map
    int slot = -1;  ///< 0..5 for the cap code settings
    int mode = -1;  ///< 0..3 for the mode settings
};

/// All settings, screen by screen, in the order in which `show` and `export` list them.
const std::vector<Setting>& settingTable();
const Setting* findSetting(std::string_view name);

/// The bits of each byte that a setting holds.
void coveredBits(const Setting& setting, std::span<std::uint8_t, kImageSize> masks);

/// The unsigned value of a bit-field setting (not for text and byte-range kinds).
std::uint32_t settingCode(const Setting& setting, const CodeplugImage& image);
/// Writes the code into the setting's bits; no other bit changes.
void setSettingCode(const Setting& setting, CodeplugImage& image, std::uint32_t code);
/// The largest code the setting's bits can hold.
std::uint32_t maxSettingCode(const Setting& setting);
