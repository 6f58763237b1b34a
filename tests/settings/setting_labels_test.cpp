// The settings' labels are the screens' own words: each word of a label stands in the window
// of its setting's screen, in the order the label gives them, so that a dealer who reads
// `show` finds the field on the screen. Like the group titles, which are the Options menu's.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen_layout.h"
#include "settings/setting_table.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

// The words of a label that its screen does not show, at its end, by the end of the setting's
// name: the map screens name their rows by slot and mode alone, and the RF receiver setup shows
// one RF Enable level for the three maps that each hold it.
struct ToolWords {
    std::string_view nameEnd, words;
};
constexpr ToolWords kToolWords[] = {
    {".enable", " enable flag"},
    {".address", " cap code"},
    {".alerting_type", " alerting type"},
    {".data_feature", " data feature"},
    {".message_type", " message type"},
    {"map1.rf_enable_level", " level, Map1"},
    {"map2.rf_enable_level", " level, Map2"},
    {"map3.rf_enable_level", " level, Map3"},
};

/// The template's words on the screen: every row of the window inside its frame.
std::string windowText(ScreenId screen) {
    TestApp t;
    t.start();
    const ScreenLayout& layout = *screenLayout(screen);
    t.press(layout.hotKey);
    std::string text;
    for (int r = 1; r <= layout.rows; ++r)
        text += utf8Row(*t, layout.corner.row + r, layout.corner.col + 1, layout.cols) + "\n";
    return text;
}

/// The label without the words that the screen does not show.
std::string_view screenWordsOf(const Setting& s) {
    std::string_view label = s.label;
    for (const ToolWords& w : kToolWords)
        if (std::string_view(s.name).ends_with(w.nameEnd)) {
            EXPECT_TRUE(label.ends_with(w.words)) << s.name << ": \"" << s.label << "\"";
            label.remove_suffix(w.words.size());
        }
    return label;
}

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

/// Where `word` stands in `text` from `at` as a whole word (not as part of a longer one: on
/// each side a character that is no letter or digit, or the word's own end is one); npos if not.
std::size_t findWord(const std::string& text, const std::string& word, std::size_t at) {
    for (std::size_t found = text.find(word, at); found != std::string::npos;
         found = text.find(word, found + 1)) {
        const std::size_t after = found + word.size();
        const bool startsWord =
            found == 0 || !isWordCharacter(word.front()) || !isWordCharacter(text[found - 1]);
        const bool endsWord =
            after == text.size() || !isWordCharacter(word.back()) || !isWordCharacter(text[after]);
        if (startsWord && endsWord) return found;
    }
    return std::string::npos;
}

/// The first word of `words` that is not found in `text` after the ones before it; empty when
/// every word is found in order.
std::string firstWordOutOfPlace(std::string_view words, const std::string& text) {
    std::size_t at = 0, start = 0;
    while (start < words.size()) {
        std::size_t end = words.find(' ', start);
        if (end == std::string_view::npos) end = words.size();
        const std::string word(words.substr(start, end - start));
        start = end + 1;
        if (word.empty()) continue;
        const std::size_t found = findWord(text, word, at);
        if (found == std::string::npos) return word;
        at = found + word.size();
    }
    return {};
}

TEST(SettingLabels, AreTheWordsOfTheirScreensTemplateInTheirOrder) {
    std::map<ScreenId, std::string> windows;
    int checked = 0;
    for (const Setting& s : settingTable()) {
        const ScreenId screen = screenOf(s.group);
        if (screen == kNoScreen) continue;
        auto it = windows.find(screen);
        if (it == windows.end()) it = windows.emplace(screen, windowText(screen)).first;
        SCOPED_TRACE(s.name + ": \"" + s.label + "\"");
        const std::string_view words = screenWordsOf(s);
        EXPECT_NE(words.find_first_not_of(' '), std::string_view::npos) << "no word of the screen";
        EXPECT_EQ(firstWordOutOfPlace(words, it->second), "") << "in the window:\n" << it->second;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
