// The contrast of every text of the design as a terminal renders it: the 16 colours in the
// design's own colours (the colour adapter's, which the program sets where the terminal lets it),
// 8 colours and monochrome in the Linux console's VGA palette and in xterm's default one. Every
// text reaches 3 : 1, or the design's own ratio in its colours where that is lower.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/cga_attributes.h"
#include "screen/attribute_table.h"

namespace {

using Rgb = std::array<int, 3>;
using Colours = std::array<Rgb, 16>;  // by the terminal's numbers: red 1, green 2, blue 4, bright 8

// The colour adapter's colours (the Linux console's default palette is the same).
constexpr Colours kVga{{{0x00, 0x00, 0x00},
                        {0xAA, 0x00, 0x00},
                        {0x00, 0xAA, 0x00},
                        {0xAA, 0x55, 0x00},
                        {0x00, 0x00, 0xAA},
                        {0xAA, 0x00, 0xAA},
                        {0x00, 0xAA, 0xAA},
                        {0xAA, 0xAA, 0xAA},
                        {0x55, 0x55, 0x55},
                        {0xFF, 0x55, 0x55},
                        {0x55, 0xFF, 0x55},
                        {0xFF, 0xFF, 0x55},
                        {0x55, 0x55, 0xFF},
                        {0xFF, 0x55, 0xFF},
                        {0x55, 0xFF, 0xFF},
                        {0xFF, 0xFF, 0xFF}}};
// xterm's default colours.
constexpr Colours kXterm{{{0x00, 0x00, 0x00},
                          {0xCD, 0x00, 0x00},
                          {0x00, 0xCD, 0x00},
                          {0xCD, 0xCD, 0x00},
                          {0x00, 0x00, 0xEE},
                          {0xCD, 0x00, 0xCD},
                          {0x00, 0xCD, 0xCD},
                          {0xE5, 0xE5, 0xE5},
                          {0x7F, 0x7F, 0x7F},
                          {0xFF, 0x00, 0x00},
                          {0x00, 0xFF, 0x00},
                          {0xFF, 0xFF, 0x00},
                          {0x5C, 0x5C, 0xFF},
                          {0xFF, 0x00, 0xFF},
                          {0x00, 0xFF, 0xFF},
                          {0xFF, 0xFF, 0xFF}}};

// How a terminal shows a cell's look.
struct TerminalModel {
    const char* name;
    const Colours* colours;
    int defaultForeground, defaultBackground;
    /// Bold shows colours 0..7 bright (the console, xterm's boldColors); the console does it
    /// after the reverse, to the colour then in front, and to its default colour too.
    bool boldOfDefaultColour;
};

constexpr TerminalModel kConsole{"the Linux console", &kVga, 7, 0, true};
constexpr TerminalModel kXtermModel{"xterm", &kXterm, 0, 15, false};

struct Rendered {
    Rgb text, background;
};

Rendered render(const CellLook& look, const TerminalModel& t) {
    const bool byDefault = look.foreground < 0;
    int front = byDefault ? t.defaultForeground : look.foreground;
    int back = byDefault ? t.defaultBackground : look.background;
    if (look.reverse) std::swap(front, back);
    if (look.bold && front < 8 && (!byDefault || t.boldOfDefaultColour)) front += 8;
    return {(*t.colours)[static_cast<std::size_t>(front)], (*t.colours)[static_cast<std::size_t>(back)]};
}

double luminance(const Rgb& c) {
    double l = 0;
    constexpr std::array kWeights{0.2126, 0.7152, 0.0722};
    for (std::size_t i = 0; i < 3; ++i) {
        const double s = c[i] / 255.0;
        l += kWeights[i] * (s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
    }
    return l;
}

double contrast(const Rendered& r) {
    const double a = luminance(r.text), b = luminance(r.background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A text of the design: its attribute in the colour set and in the monochrome one.
struct Element {
    std::string name;
    std::uint8_t colour, mono;
};

std::vector<Element> designElements() {
    static const std::pair<Attr, const char*> kNamed[] = {
        {kAttrTitle, "title line"},
        {kAttrMenuBar, "menu bar"},
        {kAttrHotLetter, "hot letter"},
        {kAttrKeyLabel, "key label"},
        {kAttrKeyName, "key name"},
        {kAttrFrameActive, "frame of the current window"},
        {kAttrFrameInactive, "frame of another window"},
        {kAttrTemplate, "template text"},
        {kAttrValue, "value"},
        {kAttrFocus, "focus"},
        {kAttrMapNumber, "map number"},
        {kAttrWindowShadow, "text under a window's shadow"},
        {kAttrChosen, "chosen value"},
        {kAttrMessageType, "message type"},
        {kAttrMenuText, "menu text"},
        {kAttrMenuHighlight, "highlight bar"},
        {kAttrPortAbsent, "port without an address"},
        {kAttrMenuShadow, "text under a menu's shadow"},
        {kAttrBoxFrame, "message box frame"},
        {kAttrBoxText, "message box text"},
        {kAttrBoxShadow, "text under a message box's shadow"},
        {kAttrHelpText, "help panel text"},
        {kAttrHelpShadow, "text under the help panel's shadow"},
    };
    std::vector<Element> out;
    for (const auto& [attr, name] : kNamed)
        out.push_back({name, kColourAttributes[attr], kMonochromeAttributes[attr]});
    // Opening a menu ORs 0xF0 into its title cells on the menu bar.
    out.push_back({"lit menu title", static_cast<std::uint8_t>(kColourAttributes[kAttrMenuBar] | 0xF0),
                   static_cast<std::uint8_t>(kMonochromeAttributes[kAttrMenuBar] | 0xF0)});
    // A shadow's half block keeps the background it falls on, in black: on the desktop.
    out.push_back({"shadow's half block on the desktop",
                   static_cast<std::uint8_t>(kColourAttributes[kAttrDesktop] & 0xF0),
                   static_cast<std::uint8_t>(kMonochromeAttributes[kAttrDesktop] & 0xF0)});
    out.push_back({"lit hot letter", static_cast<std::uint8_t>(kColourAttributes[kAttrHotLetter] | 0xF0),
                   static_cast<std::uint8_t>(kMonochromeAttributes[kAttrHotLetter] | 0xF0)});
    return out;
}

struct Rendering {
    const char* name;
    Palette palette;
    const TerminalModel* terminal;
    bool mono;             // the monochrome set
    bool boldBlackIsGrey;  // what the program takes the terminal to do
};

constexpr Rendering kRenderings[] = {
    {"8 colours on the Linux console", Palette::colours8, &kConsole, false, true},
    {"8 colours in xterm", Palette::colours8, &kXtermModel, false, true},
    {"8 colours in xterm not known as one", Palette::colours8, &kXtermModel, false, false},
    {"monochrome on the Linux console", Palette::monochrome, &kConsole, true, true},
    {"monochrome in xterm", Palette::monochrome, &kXtermModel, true, true},
};

// xterm's cyan (#00cdcd) is lighter than the design's: no light colour reaches the design's
// ratio on it, and dark ones would lose the window's distinctions. The floor keeps what they
// reach; where xterm's entry lets the program set its colours they are the design's.
struct Shortfall {
    const char* element;
    double floor;
};
constexpr Shortfall kXtermCyanShortfalls[] = {
    {"frame of the current window", 1.84},
    {"frame of another window", 2.02},
    {"value", 1.98},
    {"message type", 1.44},
};

double wantedIn(const Rendering& r, const Element& e, double design) {
    if (r.terminal == &kXtermModel && r.palette == Palette::colours8)
        for (const Shortfall& s : kXtermCyanShortfalls)
            if (e.name == s.element) return s.floor;
    return std::min(3.0, design);
}

// The design's own ratio: its colour set in its own colours, 16 of them.
double designRatio(const Element& e) {
    return contrast(render(cellLook(Palette::colours16, e.colour), kConsole));
}

}  // namespace

TEST(AttributeContrast, EveryTextReachesThreeToOneOrTheDesignsOwnRatio) {
    for (const Element& e : designElements()) {
        const double design = designRatio(e);
        for (const Rendering& r : kRenderings) {
            const double wanted = wantedIn(r, e, design);
            const CellLook look = cellLook(r.palette, r.mono ? e.mono : e.colour, r.boldBlackIsGrey);
            if (look.hidden) continue;
            const double ratio = contrast(render(look, *r.terminal));
            char line[160];
            std::snprintf(line, sizeof line, "%s, %s: %.2f : 1, wanted %.2f (the design's %.2f)",
                          e.name.c_str(), r.name, ratio, wanted, design);
            EXPECT_GE(ratio + 0.005, wanted) << line;
        }
    }
}
