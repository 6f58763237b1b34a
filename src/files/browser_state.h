#pragma once

#include <array>
#include <cstdint>

/// The file browser: the name box, and the list of names found by the last directory search.
struct BrowserState {
    static constexpr int kMaxEntries = 5461;
    static constexpr int kEntryBytes = 12;
    std::array<std::uint8_t, kMaxEntries * kEntryBytes> names{};  ///< 65,532 bytes
    int count = 0;
    bool open = false;
};
