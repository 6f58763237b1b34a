/*
 * Builds the one list of named settings that covers the image, and reads or writes a setting's
 * value as an unsigned code. buildTable runs once, on the first call of settingTable: the add
 * functions append the screens' settings in listing order, then addSpareBits asks coveredBits
 * which bits are taken and names the rest. findSetting searches a sorted index of pointers into
 * that same list. settingCode and setSettingCode mask and shift a big-endian word of the image;
 * the display mode, whose bits are scattered, takes its own path through them.
 */
#include "settings/setting_table.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <utility>

#include "codeplug/codeplug_fields.h"
#include "screen/screen_layout.h"

namespace {

// The screens by the names of their Options menu items; the Dealer and Serial Number window
// has no item and is named by its two fields.
constexpr std::array<std::string_view, 11> kGroupTitles{
    "Map1 Cap Code Parameter setup",
    "Map2 Cap Code Parameter setup",
    "Map3 Cap Code Parameter setup",
    "Read message display mode",
    "Dealer Number and Serial Number",
    "Icon display setup parameter",
    "Operation Setup",
    "Power ON display Title",
    "RF Receiver setup",
    "4-Line display setup",
    "Not edited on any screen",
};
// groupInfo indexes the titles by the group's value without a check, so a group added without its
// title has to fail here, at compile time.
static_assert(static_cast<std::size_t>(SettingGroup::notEdited) + 1 == kGroupTitles.size());

}  // namespace

GroupInfo groupInfo(SettingGroup group) {
    const auto index = static_cast<std::size_t>(group);
    // A group without a screen layout gets an empty tag instead of a null access.
    const ScreenLayout* screen = screenLayout(screenOf(group));
    return {group, kGroupTitles[index], screen ? screen->tag : std::string_view{}};
}

namespace {

// addMapScreen indexes these names by slot and by mode unchecked, so kSlotsPerMap may not exceed
// six, nor kModesPerSlot four.
constexpr std::array<std::string_view, 6> kSlotNames{"a1", "a2", "a3", "a4", "a5", "a6"};
constexpr std::array<std::string_view, 4> kModeNames{"a", "b", "c", "d"};

// Settings that lie outside the map blocks, screen by screen, each on its image field.
struct FixedSetting {
    // The name is the key findSetting matches exactly, so changing one breaks texts that use the
    // old name.
    std::string_view name, label;
    SettingGroup group;
    ValueKind kind;
    BitField field;
};
constexpr std::array kIconSettings{
    FixedSetting{"icon.public_data_bank_icon", "Display Public data bank ICON?", SettingGroup::iconSetup,
                 ValueKind::yesNo, kPublicDataBankIconField},
    FixedSetting{"icon.paging_source_tone_timing", "[Reading message] Paging Source Tone display timing.",
                 SettingGroup::iconSetup, ValueKind::toneTiming, kToneTimingField},
};
// A yesNoInverted setting differs only in how its value is worded: settingCode returns the stored
// bit as it is, so code 0 means Yes there and No for yesNo.
constexpr std::array kOperationSettings{
    FixedSetting{"operation.standard_operation_mode", "Select standard operation mode ?",
                 SettingGroup::operationSetup, ValueKind::yesNo, kStandardOperationField},
    FixedSetting{"operation.stock_pager_operation_mode", "Select stock pager operation mode ?",
                 SettingGroup::operationSetup, ValueKind::yesNo, kStockPagerOperationField},
    FixedSetting{"operation.key_tone", "Key-tone ON ?", SettingGroup::operationSetup,
                 ValueKind::yesNoInverted, kKeyToneField},
    FixedSetting{"operation.return_to_standby", "Return to standby screen after the last key operation?",
                 SettingGroup::operationSetup, ValueKind::yesNoInverted, kReturnToStandbyField},
    FixedSetting{"operation.lcm_display_off",
                 "[Reading message] LCM display OFF after the last key operation ?",
                 SettingGroup::operationSetup, ValueKind::yesNo, kLcmDisplayOffField},
    FixedSetting{"operation.standby_delay",
                 "Standby screen & LCM display delay timing after the last key operation.",
                 SettingGroup::operationSetup, ValueKind::delaySeconds, kStandbyDelayField},
    FixedSetting{"operation.back_light_delay", "Back light ON delay timing after the last key operation.",
                 SettingGroup::operationSetup, ValueKind::delaySeconds, kBackLightDelayField},
};
constexpr FixedSetting kTitleTypeSetting{"title.display_type", "Power ON display type",
                                         SettingGroup::powerOnTitle, ValueKind::powerOnType,
                                         kPowerOnTypeField};
// The baud rate and the data input stand outside an array because addRfReceiver lists the three
// map frequencies between them.
constexpr FixedSetting kBaudSetting{"rf.baud_rate", "Baud Rate", SettingGroup::rfReceiver,
                                    ValueKind::baudRate, kBaudRateField};
constexpr FixedSetting kDataInputSetting{"rf.data_input", "Data Input", SettingGroup::rfReceiver,
                                         ValueKind::polarity, kDataInputPolarityField};
constexpr std::array kWidthSettings{
    FixedSetting{"rf.rf_enable_preactive_width", "RF Enable Preactive Width", SettingGroup::rfReceiver,
                 ValueKind::rfWidth, kRfWidthField},
    FixedSetting{"rf.pll_enable_preactive_width", "PLL Enable Preactive Width", SettingGroup::rfReceiver,
                 ValueKind::pllWidth, kPllWidthField},
};
constexpr std::array kFourLineSettings{
    FixedSetting{"four_line.no_digits", " No. ", SettingGroup::fourLine, ValueKind::numberLength,
                 kNumberLengthField},
    FixedSetting{"four_line.bel", "<BEL>", SettingGroup::fourLine, ValueKind::enableDisable, kBelField},
    FixedSetting{"four_line.ff", "<FF>", SettingGroup::fourLine, ValueKind::enableDisable, kFfField},
    FixedSetting{"four_line.cr", "<CR>", SettingGroup::fourLine, ValueKind::enableDisable, kCrField},
    FixedSetting{"four_line.lf", "<LF>", SettingGroup::fourLine, ValueKind::lfCheck, kLfField},
};

// Whole bytes that no screen edits, as the image's layout names them.
struct ReservedRange {
    std::string_view name, label;
    // Both ends are included: 0x8A to 0x8C is three bytes.
    int first, last;
};
// These bytes must stay clear of the fields above. addSpareBits counts them as taken and
// addReservedBytesAndChecksum lists them whole, so a bit that also belonged to a screen's setting
// would be held by two settings.
constexpr std::array kReservedRanges{
    ReservedRange{"fixed.0x87", "not edited; fixed bits under the validity test", 0x87, 0x87},
    ReservedRange{"fixed.0x8a", "not edited; fixed bits under the validity test", 0x8A, 0x8C},
    ReservedRange{"range_values", "ten 16-bit values, low byte first; range-tested", 0x9C, 0xAF},
    ReservedRange{"reserved.0xb0", "reserved", 0xB0, 0xC3},
    ReservedRange{"reserved.0xc6", "reserved", 0xC6, 0xC6},
    ReservedRange{"reserved.0xc8", "reserved", 0xC8, 0xC9},
    ReservedRange{"pager_owned", "pager-owned byte: the pager's own value replaces it before every write",
                  0xCA, 0xCA},
    ReservedRange{"reserved.0xcb", "reserved", 0xCB, 0xCB},
    ReservedRange{"reserved.0xd1", "reserved", 0xD1, 0xD1},
    ReservedRange{"reserved.0xd3", "reserved", 0xD3, 0xD4},
    ReservedRange{"reserved.0xd7", "reserved", 0xD7, 0xD7},
    ReservedRange{"reserved.0xd9", "reserved", 0xD9, 0xDB},
    ReservedRange{"reserved.0xdd", "reserved", 0xDD, 0xDE},
    ReservedRange{"map1.area", "area belonging to Map1", 0xDF, 0xE4},
    ReservedRange{"map2.area", "area belonging to Map2", 0xE5, 0xEA},
    ReservedRange{"map3.area", "area belonging to Map3", 0xEB, 0xF0},
    ReservedRange{"reserved.0xfb", "reserved", 0xFB, 0xFB},
    ReservedRange{"reserved.0xfc", "reserved; a read from the pager does not replace them", 0xFC, 0xFE},
};

// Maps count from 0 in the code and from 1 in names: map 0 gives "map1".
std::string mapName(int map) {
    return "map" + std::to_string(map + 1);
}

/// A setting held by the bits of one field.
Setting fieldSetting(std::string name, std::string label, SettingGroup group, ValueKind kind, BitField f,
                     int map = -1, int slot = -1, int mode = -1) {
    // The mask refers to the whole word of f.length bytes, not to a single byte, and needs at
    // least one bit set: settingCode shifts by the position of its lowest bit.
    return Setting{.name = std::move(name),
                   .label = std::move(label),
                   .group = group,
                   .kind = kind,
                   .offset = f.offset,
                   .length = f.length,
                   .mask = f.wordMask(),
                   .map = map,
                   .slot = slot,
                   .mode = mode};
}

/// A setting of whole bytes: character codes.
Setting textSetting(std::string_view name, std::string_view label, SettingGroup group, ValueKind kind,
                    int offset, int length) {
    // Mask 0 is a placeholder. The two kinds passed here, dealerNumber and powerOnText, are byte
    // ranges (see isByteRange), for which coveredBits takes 0xFF per byte and settingCode must not
    // be called.
    return Setting{.name = std::string(name),
                   .label = std::string(label),
                   .group = group,
                   .kind = kind,
                   .offset = offset,
                   .length = length,
                   .mask = 0};
}

Setting fromFixed(const FixedSetting& f) {
    return fieldSetting(std::string(f.name), std::string(f.label), f.group, f.kind, f.field);
}

void addAll(std::vector<Setting>& out, std::span<const FixedSetting> fixed) {
    for (const FixedSetting& f : fixed) out.push_back(fromFixed(f));
}

void addMapScreen(std::vector<Setting>& out, int map) {
    // Works because map1, map2 and map3 are the first three groups, with values 0 to 2; map must
    // lie in that range.
    const auto group = static_cast<SettingGroup>(map);
    struct ModeField {
        std::string_view suffix, label;
        ValueKind kind;
        // The function that locates the field, so that one loop can serve the three kinds of mode
        // setting.
        BitField (*field)(int map, int slot, int mode);
    };
    constexpr std::array kModeFields{
        ModeField{"alerting_type", "alerting type", ValueKind::alertingType, alertingTypeField},
        ModeField{"data_feature", "data feature", ValueKind::dataFeature, dataFeatureField},
        ModeField{"message_type", "message type", ValueKind::messageType, messageTypeField},
    };
    // Six slots of four modes add 6 x (2 + 4 x 3) = 84 settings for each map. Within a slot the
    // enable flag and the cap code come first, then the modes, each with its three fields in the
    // order of kModeFields.
    for (int s = 0; s < kSlotsPerMap; ++s) {
        const std::string slot = mapName(map) + "." + std::string(kSlotNames[static_cast<std::size_t>(s)]);
        const std::string slotLabel = std::string("A").append(std::to_string(s + 1));
        out.push_back(fieldSetting(slot + ".enable", slotLabel + " enable flag", group, ValueKind::enableFlag,
                                   capCodeDisableField(map, s), map, s));
        out.push_back(fieldSetting(slot + ".address", slotLabel + " cap code", group, ValueKind::address,
                                   capCodeAddressField(map, s), map, s));
        for (int m = 0; m < kModesPerSlot; ++m)
            for (const ModeField& f : kModeFields) {
                // For map 1, slot 2, mode 3 the data feature is named
                // "map2.a3.mode_d.data_feature" and labelled "A3 D-Mode data feature".
                std::string name = slot;
                name.append(".mode_")
                    .append(kModeNames[static_cast<std::size_t>(m)])
                    .append(".")
                    .append(f.suffix);
                std::string label = slotLabel;
                label.append(" ").append(1, static_cast<char>('A' + m)).append("-Mode ").append(f.label);
                out.push_back(fieldSetting(std::move(name), std::move(label), group, f.kind,
                                           f.field(map, s, m), map, s, m));
            }
    }
}

// The display mode, spread over four bytes (see coveredBits) and listed at the first, and the
// Dealer Number and Serial Number window.
void addDisplayModeAndDealerSerial(std::vector<Setting>& out) {
    // Offset, length and mask do not describe this value; the offset only gives its place in the
    // image. coveredBits, settingCode, maxSettingCode and setSettingCode each test for this kind
    // before they touch the mask, and must go on doing so: a zero mask has no lowest bit to shift
    // by.
    out.push_back({.name = "display_mode",
                   .label = "Read Message Display Mode",
                   .group = SettingGroup::displayMode,
                   .kind = ValueKind::displayMode,
                   .offset = kDisplayModeBits[0].offset,
                   .length = 1,
                   .mask = 0});
    out.push_back(textSetting("dealer_number", "Dealer Number", SettingGroup::dealerSerial,
                              ValueKind::dealerNumber, kOffDealerNumber, kDealerNumberLength));
    // Unlike the dealer number, which is character codes, the serial number is one binary field
    // and is read through settingCode.
    out.push_back(fieldSetting("serial_number", "Serial Number", SettingGroup::dealerSerial,
                               ValueKind::serialNumber, kSerialNumberField));
}

void addIconAndOperationSetup(std::vector<Setting>& out) {
    for (int map = 0; map < 3; ++map)
        out.push_back(fieldSetting("icon." + mapName(map) + ".trigger_timing",
                                   "Reception Icon trigger timing. Map" + std::to_string(map + 1) + "-",
                                   SettingGroup::iconSetup, ValueKind::iconTiming,
                                   iconTriggerTimingField(map), map, 1));
    addAll(out, kIconSettings);
    addAll(out, kOperationSettings);
}

void addPowerOnTitle(std::vector<Setting>& out) {
    out.push_back(fromFixed(kTitleTypeSetting));
    out.push_back(textSetting("title.text", "\"User set\" display Title", SettingGroup::powerOnTitle,
                              ValueKind::powerOnText, kOffPowerOnText, kPowerOnTextLength));
}

void addRfReceiver(std::vector<Setting>& out) {
    // The order of these calls is the listing order of the screen: baud rate, three frequencies,
    // data input, three levels, two widths.
    out.push_back(fromFixed(kBaudSetting));
    for (int map = 0; map < 3; ++map)
        out.push_back(fieldSetting("rf." + mapName(map) + ".frequency",
                                   "Frequency Map-" + std::to_string(map + 1), SettingGroup::rfReceiver,
                                   ValueKind::frequency, frequencyField(map), map));
    out.push_back(fromFixed(kDataInputSetting));
    for (int map = 0; map < 3; ++map)
        out.push_back(fieldSetting("rf." + mapName(map) + ".rf_enable_level",
                                   "RF Enable level, Map" + std::to_string(map + 1), SettingGroup::rfReceiver,
                                   ValueKind::level, rfEnableLevelField(map), map, 5));
    addAll(out, kWidthSettings);
}

// The remaining bits of each edited byte, which no screen names: all but the settings of the
// screens, the whole bytes no screen edits and the checksum.
void addSpareBits(std::vector<Setting>& out) {
    // One mask per image byte, starting at zero because coveredBits only adds bits. It must see
    // the settings of all screens: one appended later would have its bits listed here as spare
    // too.
    std::array<std::uint8_t, kImageSize> named{};
    for (const Setting& s : out) coveredBits(s, named);
    for (const ReservedRange& r : kReservedRanges)
        for (int i = r.first; i <= r.last; ++i) named[static_cast<std::size_t>(i)] = 0xFF;
    // The checksum is not in out yet, as it is appended after the spare bits, so its byte has to
    // be marked by hand.
    named[kOffChecksum] = 0xFF;
    for (int i = 0; i < kImageSize; ++i) {
        // The complement is computed as an int, so the cast is needed to bring it back to eight
        // bits: 0xF0 named leaves 0x0F spare.
        const auto spare = static_cast<std::uint8_t>(~named[static_cast<std::size_t>(i)]);
        // A byte whose bits are all taken gets no entry. A byte that nothing names gets one with
        // mask 0xFF, so no bit drops out of the table.
        if (spare == 0) continue;
        char name[16];
        // At most ten characters and the terminating zero, as in "spare.0xc5", since i stays below
        // 256.
        std::snprintf(name, sizeof name, "spare.0x%02x", i);
        // The spare bits of one byte form a single setting even when they are not adjacent, so its
        // mask may have gaps.
        out.push_back({.name = name,
                       .label = "bits of an edited byte that no screen names",
                       .group = SettingGroup::notEdited,
                       .kind = ValueKind::spareBits,
                       .offset = i,
                       .length = 1,
                       .mask = spare});
    }
}

void addReservedBytesAndChecksum(std::vector<Setting>& out) {
    // The mask keeps its default here and is not used, because reservedBytes is a byte-range kind.
    // The length counts both ends: 0xB0 to 0xC3 gives 20 bytes.
    for (const ReservedRange& r : kReservedRanges)
        out.push_back({.name = std::string(r.name),
                       .label = std::string(r.label),
                       .group = SettingGroup::notEdited,
                       .kind = ValueKind::reservedBytes,
                       .offset = r.first,
                       .length = r.last - r.first + 1});
    // A plain eight-bit field rather than a byte range, so settingCode can read it.
    out.push_back({.name = "checksum",
                   .label = "checksum",
                   .group = SettingGroup::notEdited,
                   .kind = ValueKind::checksum,
                   .offset = kOffChecksum,
                   .length = 1,
                   .mask = 0xFF});
}

// Screen by screen, then what no screen names: the spare bits of edited bytes, the whole bytes.
std::vector<Setting> buildTable() {
    // addSpareBits must follow the screens because it works from what out already holds. It takes
    // the reserved bytes from kReservedRanges itself, so these can be appended after it.
    std::vector<Setting> out;
    for (int map = 0; map < 3; ++map) addMapScreen(out, map);
    addDisplayModeAndDealerSerial(out);
    addIconAndOperationSetup(out);
    addPowerOnTitle(out);
    addRfReceiver(out);
    addAll(out, kFourLineSettings);
    addSpareBits(out);
    addReservedBytesAndChecksum(out);
    return out;
}

// The kinds whose value is a run of whole bytes. It can be longer than the one to three bytes of a
// word, so it has no code and no meaningful mask. A new kind of this sort must be added here, or
// coveredBits would apply its mask.
bool isByteRange(ValueKind kind) {
    return kind == ValueKind::dealerNumber || kind == ValueKind::powerOnText ||
           kind == ValueKind::reservedBytes;
}

}  // namespace

const std::vector<Setting>& settingTable() {
    // Built on first use and constant from then on, so the pointers findSetting hands out stay
    // valid as long as the table lives.
    static const std::vector<Setting> table = buildTable();
    return table;
}

const Setting* findSetting(std::string_view name) {
    // The index holds pointers so that sorting by name leaves the table in its listing order. It
    // is built once, on the first search.
    static const std::vector<const Setting*> byName = [] {
        std::vector<const Setting*> index;
        for (const Setting& s : settingTable()) index.push_back(&s);
        std::sort(index.begin(), index.end(),
                  [](const Setting* a, const Setting* b) { return a->name < b->name; });
        return index;
    }();
    // The search must compare names just as the sort did. It finds the first name not less than
    // the one asked for, which may be a different one, hence the test for equality below. Case
    // counts, and an unknown name gives null.
    const auto it = std::lower_bound(byName.begin(), byName.end(), name,
                                     [](const Setting* s, std::string_view n) { return s->name < n; });
    return it != byName.end() && (*it)->name == name ? *it : nullptr;
}

// Bits are added to the masks, not assigned, so calls for several settings build up a joint
// picture; the caller clears the array beforehand.
void coveredBits(const Setting& setting, std::span<std::uint8_t, kImageSize> masks) {
    if (setting.kind == ValueKind::displayMode) {
        for (const DisplayModeBit& b : kDisplayModeBits) masks[static_cast<std::size_t>(b.offset)] |= b.mask;
        return;
    }
    for (int i = 0; i < setting.length; ++i) {
        // The first byte of a field is the high byte of its word. With length 2 and mask 0x0FF0,
        // byte 0 gets 0x0FF0 >> 8 = 0x0F and byte 1 gets 0xF0.
        const std::uint32_t m =
            isByteRange(setting.kind) ? 0xFF : setting.mask >> (8 * (setting.length - 1 - i)) & 0xFF;
        masks[static_cast<std::size_t>(setting.offset) + static_cast<std::size_t>(i)] |=
            static_cast<std::uint8_t>(m);
    }
}

std::uint32_t settingCode(const Setting& setting, const CodeplugImage& image) {
    assert(!isByteRange(setting.kind));
    if (setting.kind == ValueKind::displayMode) return static_cast<std::uint32_t>(readDisplayMode(image));
    const std::uint32_t word = readWord(image, setting.offset, setting.length);
    // Moves the field down to bit 0: a byte 0x2A under mask 0x38 leaves 0x28, and shifted by 3
    // that is code 5. Only the lowest set bit decides the shift, so gaps in a spare mask remain as
    // gaps in the code.
    return (word & setting.mask) >> std::countr_zero(setting.mask);
}

std::uint32_t maxSettingCode(const Setting& setting) {
    // Codes count from 0, so sixteen display modes end at 15.
    if (setting.kind == ValueKind::displayMode) return 15;
    // The mask moved down to bit 0: 0x38 gives 7. For a mask with gaps this is the top of the
    // range, though not each code below it fits the bits.
    return setting.mask >> std::countr_zero(setting.mask);
}

void setSettingCode(const Setting& setting, CodeplugImage& image, std::uint32_t code) {
    // The range is a duty of the caller: where asserts are compiled out, nothing reports a code
    // that is too large.
    assert(!isByteRange(setting.kind) && code <= maxSettingCode(setting));
    if (setting.kind == ValueKind::displayMode) {
        writeDisplayMode(image, static_cast<int>(code));
        return;
    }
    // Reads the whole word first so that the neighbouring bits can be put back. Writing code 1
    // under mask 0x38 into 0x2A keeps 0x02, adds 0x08 and stores 0x0A. The final mask cuts off
    // bits of the code beyond the field, which protects the other settings in the same word.
    const std::uint32_t word = readWord(image, setting.offset, setting.length);
    writeWord(image, setting.offset, setting.length,
              (word & ~setting.mask) | (code << std::countr_zero(setting.mask) & setting.mask));
}
