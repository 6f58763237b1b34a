#pragma once
// Test failures name a screen by its id's name instead of a raw byte.

#include <ostream>

#include "screen/screen_id.h"

inline void PrintTo(ScreenId id, std::ostream* os) {
    static constexpr const char* kNames[kScreenCount] = {
        "map1",      "map2",           "map3",         "displayMode", "dealerSerial",
        "iconSetup", "operationSetup", "powerOnTitle", "rfReceiver",  "fourLine"};
    if (isScreen(id))
        *os << "ScreenId::" << kNames[screenIndex(id)];
    else if (id == kNoScreen)
        *os << "kNoScreen";
    else
        *os << "ScreenId(" << static_cast<int>(id) << ")";
}
