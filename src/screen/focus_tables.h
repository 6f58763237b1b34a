#pragma once
// Where every field of every screen lies, relative to its window's top-left frame corner,
// and the attribute each field shows without the focus.

#include <array>
#include <cstdint>
#include <span>

#include "screen/attribute_table.h"
#include "screen/map_fields.h"
#include "screen/screen_id.h"

/// The first cell of a field (row and column offset from the window origin) and the number
/// of cells its highlight covers, all on one row.
struct FieldPlace {
    int row, col, cells;
};

// The three map screens share one table of their 84 fields: each grid row on a line of its
// own (the Main row on line 3, the mode rows from line 5), each slot a column of its own.
constexpr int kMapSlotWidth = 11;  ///< columns between two slots
constexpr FieldPlace mapFieldPlace(int field) {
    const MapField m = mapField(field);
    const int col = 8 + kMapSlotWidth * m.slot;
    switch (m.kind) {
        case MapFieldKind::enableFlag:
            return {3, col, 3};
        case MapFieldKind::address:
            return {3, col + 3, 7};
        default:
            return {4 + m.row, col, 10};
    }
}
inline constexpr auto kMapFocusTable = [] {
    std::array<FieldPlace, kMapFieldCount> t{};
    for (int f = 0; f < kMapFieldCount; ++f) t[static_cast<std::size_t>(f)] = mapFieldPlace(f);
    return t;
}();

inline constexpr auto kDisplayModeFocusTable = [] {
    std::array<FieldPlace, 16> t{};
    for (int k = 0; k < 16; ++k) t[static_cast<std::size_t>(k)] = {1, 28 + 3 * k, 2};
    return t;
}();

inline constexpr std::array<FieldPlace, 2> kDealerSerialFocusTable{{{1, 15, 7}, {3, 15, 7}}};

inline constexpr std::array<FieldPlace, 5> kIconSetupFocusTable{{
    {1, 39, 16},
    {2, 39, 16},
    {3, 39, 16},
    {5, 34, 3},
    {7, 34, 17},
}};

inline constexpr std::array<FieldPlace, 7> kOperationSetupFocusTable{{
    {1, 56, 3},
    {3, 56, 3},
    {5, 56, 3},
    {7, 56, 3},
    {9, 56, 3},
    {12, 56, 2},
    {15, 56, 2},
}};

inline constexpr auto kPowerOnTitleFocusTable = [] {
    std::array<FieldPlace, 15> t{};
    t[0] = {1, 25, 16};
    for (int k = 1; k <= 14; ++k) t[static_cast<std::size_t>(k)] = {3, 25 + k, 1};
    return t;
}();

inline constexpr std::array<FieldPlace, 8> kRfReceiverFocusTable{{
    {1, 17, 8},
    {3, 17, 7},
    {4, 17, 7},
    {5, 17, 7},
    {7, 17, 7},
    {9, 17, 4},
    {10, 17, 10},
    {13, 17, 11},
}};

inline constexpr std::array<FieldPlace, 5> kFourLineFocusTable{{
    {3, 7, 7},
    {5, 7, 7},
    {6, 7, 7},
    {7, 7, 7},
    {8, 7, 8},
}};

/// The focus table of a screen; empty for any other value.
constexpr std::span<const FieldPlace> focusTable(ScreenId screen) {
    switch (screen) {
        case ScreenId::map1:
        case ScreenId::map2:
        case ScreenId::map3:
            return kMapFocusTable;
        case ScreenId::displayMode:
            return kDisplayModeFocusTable;
        case ScreenId::dealerSerial:
            return kDealerSerialFocusTable;
        case ScreenId::iconSetup:
            return kIconSetupFocusTable;
        case ScreenId::operationSetup:
            return kOperationSetupFocusTable;
        case ScreenId::powerOnTitle:
            return kPowerOnTitleFocusTable;
        case ScreenId::rfReceiver:
            return kRfReceiverFocusTable;
        case ScreenId::fourLine:
            return kFourLineFocusTable;
        default:
            return {};
    }
}

constexpr int fieldCount(ScreenId screen) {
    return static_cast<int>(focusTable(screen).size());
}

/// The attribute a field shows without the focus (the one its painter writes it with).
/// On the read message display mode screen it depends on the current display mode.
constexpr Attr normalAttribute(ScreenId screen, int field, int displayMode) {
    if (isMapScreen(screen)) {
        switch (mapField(field).kind) {
            case MapFieldKind::enableFlag:
                return kAttrChosen;
            case MapFieldKind::messageType:
                return kAttrMessageType;
            default:
                return kAttrValue;
        }
    }
    if (screen == ScreenId::displayMode && field == displayMode) return kAttrChosen;
    return kAttrValue;
}
static_assert(normalAttribute(ScreenId::map1, 24, 0) == kAttrMessageType &&
              normalAttribute(ScreenId::map3, 83, 0) == kAttrMessageType &&
              normalAttribute(ScreenId::map2, 77, 0) == kAttrValue &&
              normalAttribute(ScreenId::map2, 30, 0) == kAttrValue);
