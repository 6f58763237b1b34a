#pragma once
// How the 84 fields of a map screen are numbered. They form a grid of 13 rows with one
// column per slot A1..A6: row 0, the Main row, holds fields 0..11, each slot's enable flag
// and then its address; the twelve mode rows hold six fields each from 12 on, the alerting
// types, data features and message types of mode A, then those of modes B, C and D.

#include <cstdint>

#include "codeplug/codeplug_image.h"

/// What a map field edits; the mode rows repeat alerting type, data feature, message type.
enum class MapFieldKind : std::uint8_t { enableFlag, address, alertingType, dataFeature, messageType };

constexpr int kMainRowFields = 2 * kSlotsPerMap;
constexpr int kSettingsPerMode = 3;
constexpr int kMapRows = 1 + kSettingsPerMode * kModesPerSlot;
constexpr int kMapFieldCount = kMainRowFields + kSlotsPerMap * (kMapRows - 1);
static_assert(kMainRowFields == 12 && kMapRows == 13 && kMapFieldCount == 84);

/// A map field's place in the grid and what it edits.
struct MapField {
    int row;   ///< 0: the Main row; 1..12: the mode rows
    int slot;  ///< 0..5: A1..A6, the column of the grid
    MapFieldKind kind;
    int mode;  ///< 0..3: A..D (0 on the Main row, which has no mode)
};

constexpr MapField mapField(int field) {
    if (field < kMainRowFields)
        return {0, field / 2, field % 2 == 0 ? MapFieldKind::enableFlag : MapFieldKind::address, 0};
    const int modeRow = (field - kMainRowFields) / kSlotsPerMap;
    return {
        1 + modeRow, (field - kMainRowFields) % kSlotsPerMap,
        static_cast<MapFieldKind>(static_cast<int>(MapFieldKind::alertingType) + modeRow % kSettingsPerMode),
        modeRow / kSettingsPerMode};
}

constexpr int enableFlagField(int slot) {
    return 2 * slot;
}
constexpr int addressField(int slot) {
    return 2 * slot + 1;
}
/// The field of one of the three settings (alerting type, data feature, message type) of a
/// slot and mode.
constexpr int modeSettingField(MapFieldKind kind, int mode, int slot) {
    const int setting = static_cast<int>(kind) - static_cast<int>(MapFieldKind::alertingType);
    return kMainRowFields + kSlotsPerMap * (kSettingsPerMode * mode + setting) + slot;
}

/// The first and the last field of a grid row.
constexpr int firstFieldOfRow(int row) {
    return row == 0 ? 0 : kMainRowFields + kSlotsPerMap * (row - 1);
}
constexpr int lastFieldOfRow(int row) {
    return row == 0 ? kMainRowFields - 1 : firstFieldOfRow(row) + kSlotsPerMap - 1;
}
/// The field in a slot's column of a row; on the Main row, the slot's enable flag.
constexpr int fieldInColumn(int row, int slot) {
    return row == 0 ? enableFlagField(slot) : firstFieldOfRow(row) + slot;
}

namespace map_fields_detail {
constexpr bool numberingIsConsistent() {
    for (int f = 0; f < kMapFieldCount; ++f) {
        const MapField m = mapField(f);
        if (f < firstFieldOfRow(m.row) || f > lastFieldOfRow(m.row)) return false;
        switch (m.kind) {
            case MapFieldKind::enableFlag:
                if (enableFlagField(m.slot) != f || fieldInColumn(m.row, m.slot) != f) return false;
                break;
            case MapFieldKind::address:
                if (addressField(m.slot) != f) return false;
                break;
            default:
                if (modeSettingField(m.kind, m.mode, m.slot) != f || fieldInColumn(m.row, m.slot) != f)
                    return false;
        }
    }
    return lastFieldOfRow(kMapRows - 1) == kMapFieldCount - 1;
}
}  // namespace map_fields_detail
static_assert(map_fields_detail::numberingIsConsistent());
