#include "shell/command_line.h"

#include <array>
#include <string_view>

std::string commandTail(int argc, const char* const* argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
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
