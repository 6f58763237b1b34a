#pragma once
// Terminal output with its control characters spelled out, for failure messages.

#include <string>
#include <string_view>

inline std::string visible(std::string_view bytes) {
    std::string s;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0x1B) {
            s += "\\e";
        } else if (c < 0x20) {
            s += "\\x" + std::to_string(c);
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}
