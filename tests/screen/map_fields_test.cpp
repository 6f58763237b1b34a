/*
 * Pins down the numbering of the 84 map fields, from field number to row, slot, kind and mode and
 * back again. Row 0 holds 12 fields, an enable flag and an address for each of six slots. Rows
 * 1..12 hold six fields each, with three rows to a mode.
 */
#include "screen/map_fields.h"

#include <gtest/gtest.h>

namespace {

using enum MapFieldKind;

TEST(MapFields, EachFieldHasItsRowSlotSettingAndMode) {
    static const struct {
        int field;
        MapField expected;
        int first, last;  ///< of its row
    } kCases[] = {
        {0, {0, 0, enableFlag, 0}, 0, 11},      {1, {0, 0, address, 0}, 0, 11},
        {10, {0, 5, enableFlag, 0}, 0, 11},     {11, {0, 5, address, 0}, 0, 11},
        {12, {1, 0, alertingType, 0}, 12, 17},  {17, {1, 5, alertingType, 0}, 12, 17},
        {18, {2, 0, dataFeature, 0}, 18, 23},   {29, {3, 5, messageType, 0}, 24, 29},
        {30, {4, 0, alertingType, 1}, 30, 35},  {41, {5, 5, dataFeature, 1}, 36, 41},
        {47, {6, 5, messageType, 1}, 42, 47},   {50, {7, 2, alertingType, 2}, 48, 53},
        {66, {10, 0, alertingType, 3}, 66, 71}, {78, {12, 0, messageType, 3}, 78, 83},
        {83, {12, 5, messageType, 3}, 78, 83},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.field);
        const MapField m = mapField(c.field);
        EXPECT_EQ(m.row, c.expected.row);
        EXPECT_EQ(m.slot, c.expected.slot);
        EXPECT_EQ(m.kind, c.expected.kind);
        EXPECT_EQ(m.mode, c.expected.mode);
        EXPECT_EQ(firstFieldOfRow(m.row), c.first);
        EXPECT_EQ(lastFieldOfRow(m.row), c.last);
    }
}

TEST(MapFields, TheFieldOfASettingIsFoundFromItsSlotAndMode) {
    EXPECT_EQ(enableFlagField(3), 6);
    EXPECT_EQ(addressField(3), 7);
    EXPECT_EQ(modeSettingField(alertingType, 0, 0), 12);
    // A mode setting is field 12 + 6 * (3 * mode + kind) + slot, counting alertingType as 0,
    // dataFeature as 1 and messageType as 2. Here that is 12 + 6 * 2 + 2 = 26.
    EXPECT_EQ(modeSettingField(messageType, 0, 2), 26);
    EXPECT_EQ(modeSettingField(dataFeature, 2, 4), 58);
    EXPECT_EQ(modeSettingField(messageType, 3, 5), 83);
    // A slot's column on the Main row is its enable flag.
    EXPECT_EQ(fieldInColumn(0, 4), 8);
    // Row 12 starts at field 78 and has one field per slot, hence 78 + 4.
    EXPECT_EQ(fieldInColumn(12, 4), 82);
}

}  // namespace
