#pragma once
// The ten editing screens by the number that the focus state, the screen table, the focus
// tables, the menus and the image tool's setting groups all know them by.

#include <cstddef>
#include <cstdint>

enum class ScreenId : std::uint8_t {
    map1,
    map2,
    map3,
    displayMode,   ///< Read message display mode
    dealerSerial,  ///< Dealer and serial number
    iconSetup,
    operationSetup,
    powerOnTitle,
    rfReceiver,
    fourLine,
};
inline constexpr int kScreenCount = 10;

/// ScreenId while a pull-down menu is open.
inline constexpr ScreenId kNoScreen{0xFF};

/// The position of a screen in the tables indexed by ScreenId.
constexpr std::size_t screenIndex(ScreenId id) {
    return static_cast<std::size_t>(id);
}
constexpr bool isScreen(ScreenId id) {
    return screenIndex(id) < kScreenCount;
}

/// Map1, Map2 and Map3 edit the MapBlocks 0, 1 and 2.
constexpr bool isMapScreen(ScreenId id) {
    return id <= ScreenId::map3;
}
constexpr ScreenId mapScreen(int map) {
    return static_cast<ScreenId>(map);
}
