// A character typed on a screen and the same character in an imported text give the same
// code, or are both refused: the key decoder and the text form share one decoder and one table.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "codeplug/codeplug_image.h"
#include "codeplug/default_image.h"
#include "platform/key_decoder.h"
#include "settings/image_text.h"

namespace {

// Gives the code of the one key that the bytes make. No key or several keys count as refused, so a
// sequence that falls apart into single bytes does not pass as a character. The low eight bits of
// a key are its character.
std::optional<std::uint8_t> typed(std::string_view bytes) {
    KeyDecoder d;
    for (char c : bytes) d.feed(static_cast<std::uint8_t>(c));
    // Called once the input has ended and before any key is taken, which matters for input that
    // could still go on, such as a lone \xC3.
    d.expire();
    std::vector<Key> keys;
    for (Key k; d.next(&k);) keys.push_back(k);
    if (keys.size() != 1) return std::nullopt;
    return static_cast<std::uint8_t>(keys[0] & 0xFF);
}

// Puts the bytes into the title line of an exported default image and imports the result. The
// other lines stay as exported, so a refusal points to the title.
std::optional<std::uint8_t> imported(std::string_view bytes) {
    std::string text = exportText(defaultImage());
    // The line feed in the search ties the match to the start of a line, and + 1 steps past it.
    // The replaced span stops before the next line feed, which stays.
    const std::size_t start = text.find("\ntitle.text ") + 1;
    text.replace(start, text.find('\n', start) - start, "title.text = \"" + std::string(bytes) + "\"");
    CodeplugImage image = defaultImage();
    std::vector<ImportError> errors;
    if (!importText(text, &image, &errors)) return std::nullopt;
    return image[kOffPowerOnText];
}

TEST(TypedAndImportedText, TakeAndRefuseTheSameCharacters) {
    // Several characters may share a code: sharp s and Greek beta both give 0xE1.
    static const struct {
        const char* label;
        std::string_view bytes;
        std::optional<std::uint8_t> code;
    } kCases[] = {
        {"ASCII", "A", 'A'},
        {"e acute", "\xC3\xA9", 0x82},
        {"the glyph of a control code", "\xE2\x98\xBA", 0x01},  // smiling face
        {"house", "\xE2\x8C\x82", 0x7F},
        {"double corner", "\xE2\x95\x94", 0xC9},
        {"no-break space", "\xC2\xA0", 0xFF},
        {"sharp s", "\xC3\x9F", 0xE1},
        {"Greek beta for sharp s", "\xCE\xB2", 0xE1},
        {"micro sign", "\xC2\xB5", 0xE6},
        {"Greek mu for micro", "\xCE\xBC", 0xE6},
        {"ohm sign for omega", "\xE2\x84\xA6", 0xEA},
        {"empty set for phi", "\xE2\x88\x85", 0xED},
        {"phi symbol for phi", "\xCF\x95", 0xED},
        {"element of for epsilon", "\xE2\x88\x88", 0xEE},
        {"euro sign", "\xE2\x82\xAC", std::nullopt},
        {"CJK ideograph", "\xE4\xB8\xAD", std::nullopt},
        {"emoji", "\xF0\x9F\x98\x80", std::nullopt},
        {"overlong slash", "\xC0\xAF", std::nullopt},
        {"overlong A", "\xC1\x81", std::nullopt},
        {"overlong e acute in three bytes", "\xE0\x83\xA9", std::nullopt},
        {"surrogate", "\xED\xA0\x80", std::nullopt},
        {"stray continuation byte", "\xA9", std::nullopt},
        {"lead byte without its tail", "\xC3", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(typed(c.bytes), c.code);
        EXPECT_EQ(imported(c.bytes), c.code);
    }
}

}  // namespace
