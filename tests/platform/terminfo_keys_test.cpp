/*
 * Feeds the key strings of installed terminfo entries through the key decoder and compares the
 * keys that come out. readEntryKeys collects an entry's strings, a KeyDecoder is built from them
 * and from the function key numbering for that terminal name, and the bytes of one capability are
 * then decoded alone. Entries that are not installed cause a skip, not a failure.
 */
#include "platform/terminfo_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace {

// Four hex digits make a failure readable as a key code: 0x0F00 shows as 0F00, not as 3840.
std::string hex(Key k) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", k);
    return buf;
}

// The key the decoder makes of `bytes` alone, 0 for none or more than one.
Key decodeOne(const KeyDecoder& prototype, const std::string& bytes) {
    // Works on a copy, so the bytes fed here leave nothing behind in the prototype.
    KeyDecoder d = prototype;
    for (char c : bytes) d.feed(static_cast<std::uint8_t>(c));
    // Ends the input before a key is asked for, since the bytes could also be the start of a
    // longer sequence.
    d.expire();
    Key k = 0, extra = 0;
    // The second next() must fail: a sequence taken apart into a key and stray characters counts
    // as not decoded.
    if (!d.next(&k) || d.next(&extra)) return 0;
    return k;
}

}  // namespace

// The entries of Debian's ncurses-base and ncurses-term, as the terminals send their keys.
TEST(TerminfoKeys, DecodesTheKeysOfRealTerminalEntries) {
    // The same capability can mean different keys: kf13 is Shift-F1 for st but 0x5600 for
    // rxvt-unicode, which is why the numbering is chosen by the terminal's name.
    static const struct {
        const char* term;
        const char* capability;
        Key key;
    } kCases[] = {
        {"st-256color", "kich1", kKeyIns},
        {"st-256color", "kdch1", kKeyDel},
        {"st-256color", "khome", kKeyHome},
        {"st-256color", "kend", kKeyEnd},
        {"st-256color", "kf1", kKeyF1},
        {"st-256color", "kf13", kKeyShiftF1},
        {"st-256color", "kf25", kKeyCtrlF1},
        {"st-256color", "kf49", kKeyAltF1},
        {"rxvt-unicode-256color", "kich1", kKeyIns},
        {"rxvt-unicode-256color", "kdch1", kKeyDel},
        {"rxvt-unicode-256color", "kcbt", 0x0F00},
        {"rxvt-unicode-256color", "khome", kKeyHome},
        {"rxvt-unicode-256color", "kf1", kKeyF1},
        {"rxvt-unicode-256color", "kf10", kKeyF10},
        {"rxvt-unicode-256color", "kf13", 0x5600},  // its F13 is Shift-F3, as the terminal sends it
        {"mlterm-256color", "kich1", kKeyIns},
        {"mlterm-256color", "kdch1", kKeyDel},
        {"mlterm-256color", "kcbt", 0x0F00},
        {"mlterm-256color", "khome", kKeyHome},
        {"mlterm-256color", "kf1", kKeyF1},
        {"mlterm-256color", "kf13", kKeyShiftF1},
        {"mlterm-256color", "kf25", kKeyCtrlF1},
        {"mlterm-256color", "kf49", kKeyAltF1},
        {"linux", "kcbt", 0x0F00},
        {"linux", "kich1", kKeyIns},
        {"linux", "kf1", kKeyF1},
        {"linux", "kf5", kKeyF5},
    };
    std::vector<std::string> missing;
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.capability);
        // Each missing entry is looked up and named once, however many cases it has.
        if (std::find(missing.begin(), missing.end(), c.term) != missing.end()) continue;
        std::vector<EntryKeyString> entry;
        if (!readEntryKeys(c.term, 2, &entry)) {
            missing.emplace_back(c.term);
            continue;
        }
        const auto it = std::find_if(entry.begin(), entry.end(),
                                     [&](const EntryKeyString& e) { return e.capability == c.capability; });
        // Has to be an ASSERT: the iterator is dereferenced below.
        ASSERT_NE(it, entry.end()) << "the entry has no " << c.capability;
        const KeyDecoder decoder(functionKeyNumberingFor(c.term), entry);
        EXPECT_EQ(hex(decodeOne(decoder, it->bytes)), hex(c.key));
    }
    // Skips only after the loop, so the entries that are installed have been checked by then.
    if (!missing.empty()) {
        std::string names;
        for (const std::string& m : missing) names += " " + m;
        GTEST_SKIP() << "no terminfo entry for" << names << " (ncurses-term)";
    }
}

TEST(TerminfoKeys, SaysWhenThereIsNoSuchEntry) {
    // The list starts with an element in it, so the false cannot come from its merely being empty.
    std::vector<EntryKeyString> entry{{"kf1", "x"}};
    EXPECT_FALSE(readEntryKeys("no-such-terminal-type", 2, &entry));
}
