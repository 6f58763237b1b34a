/*
 * Pure decisions about a terminal, worked out from its size and traits without any input or
 * output. They settle how many rows fit and what the notice says otherwise, whether the terminal
 * is refused, which other entries may offer more colours, and how a glyph is drawn outside UTF-8.
 */
#include "platform/terminal_profile.h"

#include <algorithm>

#include "platform/console_font_map.h"

namespace {
constexpr int kScreenRows = 25, kScreenCols = 80;
}  // namespace

int shownScreenRows(int lines, int cols) {
    // Either shortage gives 0: 79 columns fail at any height, and so do 22 lines at any width. 24
    // lines show 24 rows, 50 show 25.
    if (cols < kScreenCols || lines < kFewestScreenRows) return 0;
    return std::min(lines, kScreenRows);
}

std::vector<std::string> smallTerminalNotice(int lines, int cols) {
    const std::string size = std::to_string(cols) + " x " + std::to_string(lines) + ".";
    const std::string least = std::to_string(kScreenCols) + " x " + std::to_string(kFewestScreenRows);
    // A size stays on one line.
    const std::vector<std::string> words{"rv417k", "needs", "a",   "window", "of", least, "or",
                                         "more;",  "this",  "one", "is",     size, "F10", "quits."};
    const auto width = static_cast<std::size_t>(std::max(cols, 1));
    std::vector<std::string> out;
    std::string line;
    auto finish = [&] {
        if (!line.empty()) out.push_back(line);
        line.clear();
    };
    for (std::string word : words) {
        // The 1 is the space before the word. At 20 columns "rv417k needs a" has 14 characters,
        // and "window" would make 21, so it starts the next line; "window of 80 x 23 or" is
        // exactly 20 and stays whole.
        if (!line.empty() && line.size() + 1 + word.size() > width) finish();
        while (word.size() > width) {  // only where not even a word fits
            finish();
            out.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    finish();
    // Lines beyond the terminal's height are dropped from the end; a height of zero or less leaves
    // no notice.
    if (out.size() > static_cast<std::size_t>(std::max(lines, 0)))
        out.resize(static_cast<std::size_t>(std::max(lines, 0)));
    return out;
}

std::string refusalReason(const TerminalTraits& t) {
    if (!t.cursorAddress)
        return "TERM=" + t.term +
               ": the terminal cannot move its cursor; rv417k needs a full-screen terminal";
    if (!t.utf8 && !t.lineDrawing)
        return "TERM=" + t.term +
               ": the terminal has no line drawing (acsc) and the locale is not UTF-8; rv417k needs one "
               "of them for its frames";
    return {};
}

bool askForMetaSendsEscape(const TerminalTraits& t) {
    return t.xtermVersion || t.term.rfind("xterm", 0) == 0;
}

bool showsBoldBlackAsGrey(const TerminalTraits& t) {
    return t.xtermVersion || t.term == "linux" || t.term.starts_with("linux-");
}

std::vector<std::string> colourfulAlternatives(const TerminalTraits& t) {
    // Entries with fewer than 8 colours are left alone, as are those that already have 16.
    if (t.noColor || t.colours >= 16 || t.colours < 8 || !(t.xtermVersion || t.colorTerm)) return {};
    // These are candidates by name only; nothing here checks that such entries exist. For "xterm"
    // the two names added below are already present and are not repeated.
    std::vector<std::string> names{t.term + "-16color", t.term + "-256color"};
    // An xterm's own entries come with every ncurses; a look-alike of xterm is one.
    if (t.xtermVersion || t.term.rfind("xterm", 0) == 0)
        for (const char* name : {"xterm-16color", "xterm-256color"})
            if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    return names;
}

std::string withoutPadding(std::string_view capability) {
    std::string out;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
            const std::size_t end = capability.find('>', i);
            // An unclosed "$<" is no padding and is copied as it stands.
            if (end != std::string_view::npos) {
                i = end;
                continue;
            }
        }
        out += capability[i];
    }
    return out;
}

LocaleGlyph glyphInLocale(char32_t wanted, const std::function<bool(char32_t)>& localeHas) {
    if (wanted < 0x80 || localeHas(wanted)) return {wanted, false};
    if (const char letter = lineDrawingLetter(wanted)) return {static_cast<char32_t>(letter), true};
    return {glyphInFont(wanted, localeHas), false};
}
