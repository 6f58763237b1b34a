#pragma once
// The whole state of the program: one value, fixed-size members, no allocation after
// start-up. Tests create as many as they like; the program creates one.

#include <cstdint>

#include "codeplug/codeplug_image.h"
#include "files/browser_state.h"
#include "link/link_state.h"
#include "menus/menu_state.h"
#include "platform/key_codes.h"
#include "screen/save_areas.h"
#include "screen/screen.h"

struct App;
struct Terminal;
struct KeySource;
struct RealTimeClock;
struct Speaker;
struct LinkClock;
struct PortTable;
struct FileSystem;

/// Receives the next key; may install another handler for the keys after it.
using FieldHandler = void (*)(App&, Key);

constexpr std::uint8_t kNoScreen = 0xFF;  ///< ScreenId while a pull-down menu is open

struct FocusState {
    std::uint8_t screenId = 0;
    std::uint8_t field = 0;
    Cell origin{5, 3};  ///< top-left frame corner of the current screen's window
    FieldHandler handler = nullptr;
};

/// The platform services, owned by main or by a test.
struct Platform {
    Terminal* terminal = nullptr;
    KeySource* keys = nullptr;
    RealTimeClock* rtc = nullptr;
    Speaker* speaker = nullptr;
    LinkClock* clock = nullptr;
    PortTable* ports = nullptr;
    FileSystem* files = nullptr;
};

struct App {
    Screen screen;
    CodeplugImage working;
    CodeplugImage receive;
    const CodeplugImage* defaults = nullptr;

    std::uint8_t portIndex = 0;   ///< 0..2: LPT1..LPT3
    std::uint8_t speedIndex = 1;  ///< 0..2: low, middle, high
    std::uint16_t portBase = 0;

    FocusState focus;
    std::uint8_t selectedMap = 0;  ///< the MapBlock the map screen handlers work on
    SaveAreas areas;
    MenuState menu;
    BrowserState browser;
    LinkRunState link;

    Platform platform;
    bool quit = false;
};
