/*
 * Pins two text transformations: escapeControls, which turns control characters and ill-formed
 * UTF-8 into visible backslash escapes and passes the rest through, and shellQuoted, which spells
 * a word so that a shell reads back the same bytes. The first is checked by a table and by a sweep
 * over three-byte texts whose results are decoded again with nextUtf8. The second is checked
 * against fixed spellings and then, where bash exists, by running bash on the quoted word through
 * bashOutput.
 */
#include "charset/control_escape.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "charset/utf8.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::string_literals;

/// What bash prints when it runs `script`.
std::string bashOutput(const std::string& script) {
    const ScratchFolder folder(ScratchFolder::Place::aside);
    // The script goes through a file because popen hands its command line to sh, which would read
    // the quoting under test first; this way bash alone interprets it.
    ScratchFolder::writeFile(folder.path("script"), script);
    std::string out;
    FILE* pipe = ::popen(("/bin/bash " + folder.path("script")).c_str(), "r");
    if (!pipe) return "(no shell)";
    char buf[256];
    // The count from fread sets how much is appended, so output of any length and with any byte
    // value arrives whole.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

TEST(ControlEscape, ShowsEveryControlByteAsAnEscapeAndKeepsTheRest) {
    static const struct {
        const char* label;
        // A std::string, since the NUL case needs a stored length: "a\0b"s keeps all three bytes.
        std::string text;
        const char* shown;
    } kCases[] = {
        {"plain ASCII", "pager-01.eeprom", "pager-01.eeprom"},
        {"empty", "", ""},
        {"escape sequence", "a\x1b[2Jb", "a\\x1b[2Jb"},
        {"NUL inside", "a\0b"s, "a\\x00b"},
        {"bell and backspace", "\a\b", "\\x07\\x08"},
        {"carriage return", "ok\rbad", "ok\\x0dbad"},
        {"line feed and tab stay", "a\nb\tc", "a\nb\tc"},
        {"DEL", "x\x7Fy", "x\\x7fy"},
        {"unit separator, last of C0", "\x1F", "\\x1f"},
        {"space, first of the rest", " ", " "},
        {"C1 CSI as UTF-8",
         "a\xC2\x9B"
         "31mb",
         "a\\u009b31mb"},
        {"first and last C1", "\xC2\x80\xC2\x9F", "\\u0080\\u009f"},
        {"no-break space after C1 stays", "\xC2\xA0", "\xC2\xA0"},
        {"lone C1 byte",
         "a\x9B"
         "b",
         "a\\x9bb"},
        {"Latin-1 byte that makes no character", "caf\xE9", "caf\\xe9"},
        {"start cut short by an escape", "\xE2\x82\x1b", "\\xe2\\x82\\x1b"},
        {"overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
        {"multibyte text stays", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9F",
         "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9F"},
        {"backslash stays", "a\\x1b", "a\\x1b"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(escapeControls(c.text), c.shown);
        // hasControls must be true exactly when escaping changes the text: false for "a\nb\tc",
        // true for "caf\xE9", whose last byte is ill-formed and not a control character.
        EXPECT_EQ(hasControls(c.text), c.text != c.shown);
        // What is shown has nothing left to escape.
        EXPECT_EQ(escapeControls(escapeControls(c.text)), c.shown);
    }
}

TEST(ControlEscape, LeavesWellFormedTextWithoutAControlOfAnyThreeBytes) {
    // Every text of three bytes whose last two run over every value: what is shown decodes as
    // UTF-8 throughout, with no C0 character but line feed and tab, no DEL and no C1 character.
    for (const char first : {'a', '\xC2', '\xE2', '\xF0'}) {
        // The first bytes are an ASCII letter and the lead bytes of two-, three- and four-byte
        // sequences, so the tails give whole characters, sequences cut short and stray bytes: 4 *
        // 65536 texts.
        for (unsigned a = 0; a < 256; ++a) {
            for (unsigned b = 0; b < 256; ++b) {
                const std::string text{first, static_cast<char>(a), static_cast<char>(b)};
                const std::string shown = escapeControls(text);
                for (std::size_t i = 0; i < shown.size();) {
                    // The loop has no step of its own and relies on nextUtf8 to move i. The ASSERT
                    // also guards the dereference of u.
                    const std::optional<char32_t> u = nextUtf8(shown, &i);
                    ASSERT_TRUE(u.has_value()) << a << " " << b;
                    ASSERT_TRUE(*u == '\n' || *u == '\t' ||
                                (*u >= 0x20 && *u != 0x7F && (*u < 0x80 || *u > 0x9F)))
                        << a << " " << b;
                }
            }
        }
    }
}

TEST(ControlEscape, QuotesAWordForTheShellSoItGivesBackTheSameBytes) {
    static const struct {
        const char* label;
        std::string word;
        const char* quoted;
    } kCases[] = {
        {"plain name", "pager.eeprom", "pager.eeprom"},
        {"path with the plain punctuation", "/srv/a_b-c+d:e=f@g%h,i.eeprom", "/srv/a_b-c+d:e=f@g%h,i.eeprom"},
        {"empty", "", "''"},
        {"space", "my pager.eeprom", "'my pager.eeprom'"},
        {"quote without controls", "it's.eeprom", "'it'\\''s.eeprom'"},
        {"dollar and backquote", "$(rm)`x`", "'$(rm)`x`'"},
        {"multibyte text", "\xC3\xA9t\xC3\xA9.eeprom", "'\xC3\xA9t\xC3\xA9.eeprom'"},
        {"escape byte", "a\x1b[2J.eeprom", "$'a\\x1b[2J.eeprom'"},
        {"escape byte and quote", "it's\x1b", "$'it\\'s\\x1b'"},
        {"escape byte and backslash", "a\\b\x07", "$'a\\\\b\\x07'"},
        {"line feed and tab", "a\nb\tc", "$'a\\nb\\tc'"},
        {"hex digit after an escape",
         "\x1b"
         "f",
         "$'\\x1bf'"},
        {"C1 character",
         "\xC2\x9B"
         "x",
         "$'\\xc2\\x9bx'"},
        {"byte that makes no character", "caf\xE9", "$'caf\\xe9'"},
        {"NUL", "a\0b"s, "$'a\\x00b'"},
    };
    // Without bash the spellings are still checked and just the round trip is left out.
    const bool haveBash = ::access("/bin/bash", X_OK) == 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(shellQuoted(c.word), c.quoted);
        // The shell the hint is pasted into reads the word back as the same bytes (a file name
        // never holds NUL, which no shell word can).
        if (!haveBash || c.word.find('\0') != std::string::npos) continue;
        // printf %s adds no line end, so the output can be compared with the word as it is.
        const std::string script = "printf %s " + shellQuoted(c.word);
        EXPECT_EQ(bashOutput(script), c.word) << script;
    }
}

}  // namespace
