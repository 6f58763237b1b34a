#include "platform/console_font_map.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <array>
#include <cerrno>
#include <initializer_list>
#include <vector>

#include "platform/box_drawing.h"

namespace {

// Stand-ins, best first; the last of each is ASCII, which every console font has.
struct StandIn {
    char32_t wanted;
    std::array<char32_t, 4> instead;  // 0: no more
};

constexpr std::array kStandIns{
    StandIn{U'\u2580', {U'\u2594', U'\u00AF', U'-'}},             // upper half block
    StandIn{U'\u2584', {U'\u2581', U'_'}},                        // lower half block
    StandIn{U'\u258C', {U'\u258E', U'|'}},                        // left half block
    StandIn{U'\u2590', {U'\u2595', U'|'}},                        // right half block
    StandIn{U'\u2588', {U'\u2593', U'\u25A0', U'#'}},             // full block
    StandIn{U'\u2593', {U'\u2592', U'\u2588', U'\u2591', U'#'}},  // dark shade
    StandIn{U'\u2592', {U'\u2591', U'\u2593', U'#'}},             // medium shade
    StandIn{U'\u2591', {U'\u2592', U'.'}},                        // light shade
    StandIn{U'\u25A0', {U'\u2588', U'#'}},                        // black square
};

// Box drawing the font lacks: the light line, then ASCII.
char32_t asciiLineOf(char32_t c) {
    if (c == U'\u2500') return U'-';
    if (c == U'\u2502') return U'|';
    return c >= U'\u2500' && c <= U'\u257F' ? U'+' : 0;
}

}  // namespace

std::set<char32_t> consoleFontCharacters(int fd) {
    std::vector<unipair> pairs(512);
    for (int attempt = 0; attempt < 4; ++attempt) {
        unimapdesc desc{static_cast<unsigned short>(pairs.size()), pairs.data()};
        if (ioctl(fd, GIO_UNIMAP, &desc) == 0) {
            std::set<char32_t> chars;
            for (std::size_t i = 0; i < desc.entry_ct && i < pairs.size(); ++i)
                chars.insert(pairs[i].unicode);
            return chars;
        }
        if (errno != ENOMEM) break;
        pairs.resize(std::max<std::size_t>(desc.entry_ct, pairs.size() * 2));  // the map is larger
    }
    return {};
}

char32_t glyphInFont(char32_t wanted, const std::function<bool(char32_t)>& fontHas) {
    if (wanted < 0x80 || fontHas(wanted)) return wanted;
    for (const StandIn& s : kStandIns) {
        if (s.wanted != wanted) continue;
        for (char32_t c : s.instead)
            if (c != 0 && (c < 0x80 || fontHas(c))) return c;
    }
    const char32_t light = lightLineOf(wanted);
    if (light != 0 && fontHas(light)) return light;
    const char32_t line = asciiLineOf(light != 0 ? light : wanted);
    return line != 0 ? line : U'?';
}
