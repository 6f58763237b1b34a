#pragma once
// The attribute of every visual element, by fixed index, in a monochrome and a colour set.

#include <array>
#include <cstdint>

enum Attr : std::uint8_t {
    kAttrTitle = 0,      ///< title line and its serial number digits
    kAttrMenuBar = 1,    ///< menu bar; status area in its normal state
    kAttrHotLetter = 2,  ///< hot letters of the menu titles
    kAttrDesktop = 3,    ///< desktop background
    kAttrSpare4 = 4,
    kAttrKeyLabel = 5,  ///< function-key bar, label text
    kAttrKeyName = 6,   ///< function-key bar, key names
    kAttrSpare7 = 7,
    kAttrFrameActive = 8,    ///< frame of the current screen's window
    kAttrFrameInactive = 9,  ///< frame of every other window
    kAttrTemplate = 10,      ///< fixed text inside a window
    kAttrValue = 11,         ///< field values without focus
    kAttrFocus = 12,
    kAttrMapNumber = 13,  ///< map digits and mode letters in window texts
    kAttrWindowShadow = 14,
    kAttrChosen = 15,         ///< "ENB"/"DSB" flags, the chosen display mode
    kAttrMessageType = 16,    ///< message-type values, display mode value rows
    kAttrMenuText = 17,       ///< pull-down menu and browser text; bar off
    kAttrMenuHighlight = 18,  ///< highlight bar of a pull-down menu
    kAttrPortAbsent = 19,     ///< System menu line of a port with no address
    kAttrMenuShadow = 20,     ///< shadow of pull-down menus and the browser
    kAttrBoxFrame = 21,       ///< frame of link and file message boxes; status area after an error
    kAttrBoxText = 22,
    kAttrBoxShadow = 23,
    kAttrHelpText = 24,
    kAttrHelpShadow = 25,
};

constexpr int kAttributeCount = 26;
using AttributeSet = std::array<std::uint8_t, kAttributeCount>;

constexpr AttributeSet kMonochromeAttributes{0x0F, 0x70, 0xF0, 0x07, 0x0F, 0xF0, 0x0F, 0x0F, 0x0F,
                                             0x0F, 0x07, 0x0F, 0x70, 0x0F, 0x0F, 0x0F, 0x0F, 0x07,
                                             0x70, 0x07, 0x0F, 0xF0, 0xF0, 0x0F, 0xF0, 0x0F};
constexpr AttributeSet kColourAttributes{0x1F, 0x70, 0x7C, 0x80, 0x8E, 0x17, 0x1E, 0x08, 0x3E,
                                         0x38, 0x3B, 0x3F, 0xB0, 0x3C, 0x08, 0x39, 0x3A, 0x1F,
                                         0x9E, 0x17, 0x07, 0x4E, 0x4F, 0x07, 0x6E, 0x07};

struct AttributeTable {
    AttributeSet values = kMonochromeAttributes;
    constexpr std::uint8_t operator[](Attr a) const { return values[a]; }
    /// Start-up on a colour display copies the colour set over the monochrome one.
    void useColour() { values = kColourAttributes; }
};
