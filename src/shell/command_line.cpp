/*
 * Joins the program's arguments into one string, reads the port and speed switches from it, and
 * builds the usage text. Because the arguments are joined first, a switch split as "/" and "P2"
 * still parses.
 */
#include "shell/command_line.h"

#include <array>

std::string commandTail(int argc, const char* const* argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

bool parseCommandLine(std::string_view tail, CommandLine* out) {
    // Parsing works on a copy that starts from the caller's values, so switches not given keep
    // theirs. When a switch is repeated, the last one wins.
    CommandLine result = *out;
    std::size_t i = 0;
    const auto atEnd = [&] { return i >= tail.size(); };
    while (!atEnd()) {
        const char c = tail[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c != '/') return false;
        ++i;
        while (!atEnd() && tail[i] == ' ') ++i;
        // A tail that stops after the slash, or after the letter below, still succeeds with the
        // switches read so far.
        if (atEnd()) break;
        const char letter = tail[i++];
        if (letter != 'P' && letter != 'p' && letter != 'S' && letter != 's') return false;
        if (atEnd()) break;
        const char digit = tail[i++];
        if (digit < '1' || digit > '3') return false;
        // A slash may follow directly, so "/P2/S3" parses, but "/P12" is rejected.
        if (!atEnd() && tail[i] != ' ' && tail[i] != '\t' && tail[i] != '/') return false;
        const auto index = static_cast<std::uint8_t>(digit - '1');
        if (letter == 'P' || letter == 'p')
            result.portIndex = index;
        else
            result.speedIndex = index;
    }
    *out = result;
    return true;
}

namespace {
constexpr std::array<std::string_view, 5> kUsageRows{
    "Brindlecot RV417K Pager Programming Version 6.07bate",
    "--------------------------------------------------------------------------------",
    " /P1 = conect port LPT1:        /S1 = low speed programming",
    " /P2 = conect port LPT2:        /S2 = middle speed programming",
    " /P3 = couect port LPT3:        /S3 = high speed programming",
};
}  // namespace

std::string usageText() {
    std::string text;
    for (std::string_view row : kUsageRows) {
        text += row;
        // No row may exceed 80 characters, because the unsigned subtraction would wrap to a huge
        // count.
        text.append(80 - row.size(), ' ');
        text += '\n';
    }
    return text;
}
