#pragma once
// The whole state of the program: one value, fixed-size members, no allocation after
// start-up. Tests create as many as they like; the program creates one.

#include <cstdint>

#include "app/browser_state.h"
#include "app/field_handler.h"
#include "app/link_state.h"
#include "app/menu_state.h"
#include "app/screen_routines.h"
#include "codeplug/codeplug_image.h"
#include "screen/save_areas.h"
#include "screen/screen.h"
#include "screen/screen_id.h"

struct Terminal;
struct KeySource;
struct RealTimeClock;
struct Speaker;
struct LinkClock;
struct PortTable;
struct FileSystem;

struct FocusState {
    ScreenId screenId = ScreenId::map1;  ///< kNoScreen while a pull-down menu is open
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
    /// The shell's painters, handler lookups and hot keys; set by start-up (and by whoever
    /// drives the screens without it).
    const ScreenRoutines* routines = nullptr;
};
