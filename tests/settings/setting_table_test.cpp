/*
 * Checks that the setting table divides the image among its settings without gaps or overlaps, and
 * that each name leads back to its own entry.
 */
#include "settings/setting_table.h"

#include <gtest/gtest.h>

#include <array>

#include "codeplug/codeplug_image.h"

namespace {

TEST(SettingTable, CoversEveryBitOfTheImageExactlyOnce) {
    std::array<int, kImageSize * 8> owners{};
    for (const Setting& s : settingTable()) {
        std::array<std::uint8_t, kImageSize> mask{};
        coveredBits(s, mask);
        // Bit b of byte i is counted at i * 8 + b, so bit 3 of byte 2 is entry 19.
        for (int i = 0; i < kImageSize; ++i)
            for (int b = 0; b < 8; ++b)
                if (mask[static_cast<std::size_t>(i)] & (1 << b))
                    ++owners[static_cast<std::size_t>(i * 8 + b)];
    }
    for (int i = 0; i < kImageSize * 8; ++i)
        EXPECT_EQ(owners[static_cast<std::size_t>(i)], 1) << "byte " << i / 8 << " bit " << i % 8;
}

TEST(SettingTable, NamesAreUnique) {
    const auto& table = settingTable();
    // The addresses are compared because two entries of one name would both get the same pointer,
    // and at least one would then differ.
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(findSetting(table[i].name), &table[i]) << table[i].name;
}

}  // namespace
