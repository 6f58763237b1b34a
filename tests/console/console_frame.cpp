// rv417k_console_frame [--buffer] OUT KEY...: the cells the Linux console's video memory must
// hold after start-up and the BIOS keys given (hex, scan << 8 | character), as the program draws
// its own screen buffer and the console shows it with TERM=linux: 8 colours, bold as the bright
// foreground (bold black as dark grey), reverse as the swap of the colours, the VGA font's code
// page 437. With --buffer, the program's own buffer as it is (CP437 character, attribute).
// 4000 bytes.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/cga_attributes.h"
#include "support/test_app.h"

namespace {

// A colour in the terminal's numbering (red 1, blue 4) as the VGA's (blue 1, red 4).
constexpr std::uint8_t vgaColour(int terminal) {
    return static_cast<std::uint8_t>(terminalColour(terminal & 7) | (terminal & 8));
}

// The console shows bold black as dark grey.
constexpr bool kBoldBlackIsGrey = true;

// What the console's character attribute becomes: its colours, then reverse, then bold.
std::uint8_t consoleAttribute(std::uint8_t attribute) {
    const CellLook look = cellLook(Palette::colours8, attribute, kBoldBlackIsGrey);
    std::uint8_t a = static_cast<std::uint8_t>(vgaColour(look.foreground) | vgaColour(look.background) << 4);
    if (look.reverse) a = static_cast<std::uint8_t>((a & 0x88) | (((a >> 4) | (a << 4)) & 0x77));
    if (look.bold) a ^= 0x08;
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    const bool buffer = argc > 1 && std::string_view(argv[1]) == "--buffer";
    if (argc < 2 + (buffer ? 1 : 0)) {
        std::fprintf(stderr, "usage: rv417k_console_frame [--buffer] OUT [KEY...]\n");
        return 2;
    }
    const char* out = argv[buffer ? 2 : 1];
    TestApp t;
    t.start();
    for (int i = buffer ? 3 : 2; i < argc; ++i) t.press(static_cast<Key>(std::strtoul(argv[i], nullptr, 16)));
    std::uint8_t cells[4000];
    for (std::size_t i = 0; i < 4000 && buffer; ++i) cells[i] = t->screen.text.bytes[i];
    for (std::size_t i = 0; i < 4000 && !buffer; i += 2) {
        const std::uint8_t ch = t->screen.text.bytes[i], attr = t->screen.text.bytes[i + 1];
        const bool hidden = cellLook(Palette::colours8, attr, kBoldBlackIsGrey).hidden;
        cells[i] = ch == 0 || hidden ? std::uint8_t{' '} : ch;
        cells[i + 1] = consoleAttribute(attr);
    }
    FILE* f = std::fopen(out, "wb");
    if (f == nullptr || std::fwrite(cells, 1, sizeof cells, f) != sizeof cells) return 1;
    return std::fclose(f) == 0 ? 0 : 1;
}
