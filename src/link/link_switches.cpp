/*
 * Reads the port and speed switches from a command tail, and tells switch words from paths among
 * other arguments.
 */
#include "link/link_switches.h"

namespace {

bool isSwitchLetter(char c) {
    return c == 'P' || c == 'p' || c == 'S' || c == 's';
}

}  // namespace

bool parseLinkSwitches(std::string_view tail, LinkSwitches* out) {
    // Works on a copy, so a refused tail changes nothing and a switch not given keeps the caller's
    // value. "/P2 /S3" gives portIndex 1 and speedIndex 2; of two port switches the last wins.
    LinkSwitches result = *out;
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
        if (atEnd()) break;
        const char letter = tail[i++];
        if (!isSwitchLetter(letter)) return false;
        // A tail that ends after the slash or the letter is accepted, and that switch changes
        // nothing.
        if (atEnd()) break;
        const char digit = tail[i++];
        if (digit < '1' || digit > '3') return false;
        // Refuses "/P12", while "/P1/S2" needs no blank between.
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

bool isLinkSwitchWord(std::string_view word) {
    if (word.size() < 2 || word[0] != '/' || !isSwitchLetter(word[1])) return false;
    // The third character is not checked, so a mistyped "/P9" reaches the parser's refusal instead
    // of passing for a path.
    if (word.size() <= 3) return true;
    // Longer words must be whole groups of three: "/P2/S1" passes, "/P2/S" and "/Pictures" do not.
    for (std::size_t i = 0; i < word.size(); i += 3)
        if (word[i] != '/' || i + 2 >= word.size() || !isSwitchLetter(word[i + 1]) || word[i + 2] < '1' ||
            word[i + 2] > '3')
            return false;
    return true;
}

bool namesPort(std::string_view word) {
    // Letters stand at 1, 4, 7 and so on, which holds only for words isLinkSwitchWord has
    // accepted.
    for (std::size_t i = 1; i < word.size(); i += 3)
        if (word[i] == 'P' || word[i] == 'p') return true;
    return false;
}
