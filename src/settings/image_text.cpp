#include "settings/image_text.h"

#include <algorithm>
#include <map>

#include "settings/setting_table.h"
#include "settings/text_parse.h"
#include "settings/value_format.h"

namespace {

constexpr std::string_view kHeader =
    "# RV417K code plug image, as text: one line per setting, `name = value`.\n"
    "# `rv417k-image import` turns it back into the same 256 bytes. Values are the screens'\n"
    "# texts; `code N` gives any raw value of a field. A changed setting makes the checksum\n"
    "# stale: write `checksum = auto` to have it computed.\n";

// Blanks around names and values; a line may end in CR LF.
constexpr std::string_view kLineBlanks = " \t\r";

// The text before a `#` that stands outside double quotes.
std::string_view stripComment(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (quoted && line[i] == '\\') {
            ++i;
            continue;
        }
        if (line[i] == '"') quoted = !quoted;
        if (!quoted && line[i] == '#') return line.substr(0, i);
    }
    return line;
}

struct ParsedLine {
    int line;
    std::string value;
};
using ParsedLines = std::map<std::string, ParsedLine, std::less<>>;

// One line of the text: blank, a comment, or `name = value` of a setting not given before.
void readLine(std::string_view raw, int lineNo, ParsedLines& lines, std::vector<ImportError>* errors) {
    const std::string_view line = trim(stripComment(raw), kLineBlanks);
    if (line.empty()) return;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        errors->push_back({lineNo, "expected `name = value`"});
        return;
    }
    const std::string_view name = trim(line.substr(0, eq), kLineBlanks);
    if (!findSetting(name)) {
        errors->push_back({lineNo, "no setting is called \"" + std::string(name) + "\""});
        return;
    }
    const auto [it, added] = lines.try_emplace(
        std::string(name), ParsedLine{lineNo, std::string(trim(line.substr(eq + 1), kLineBlanks))});
    if (!added)
        errors->push_back({lineNo, std::string(name) + " is given again (first in line " +
                                       std::to_string(it->second.line) + ")"});
}

// Every line of the text, by setting name; `lineCount` gets the number of lines.
ParsedLines readLines(std::string_view text, std::vector<ImportError>* errors, int* lineCount) {
    ParsedLines lines;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        readLine(text.substr(pos, end - pos), ++lineNo, lines, errors);
        pos = end + 1;
    }
    *lineCount = lineNo;
    return lines;
}

// The settings are applied in table order, so that the baud rate is in place before the
// widths that are read under it. True when the text asks for the checksum to be computed.
bool applyLines(const ParsedLines& lines, int endLine, CodeplugImage& result,
                std::vector<ImportError>* errors) {
    bool autoChecksum = false;
    for (const Setting& s : settingTable()) {
        const auto it = lines.find(s.name);
        if (it == lines.end()) {
            // The preactive widths may be left out: they then are what the screen gives them when
            // the baud rate changes to the text's rate.
            if (isPreactiveWidth(s)) {
                resetPreactiveWidth(s, result);
                continue;
            }
            errors->push_back({endLine, "the setting " + s.name + " is missing"});
            continue;
        }
        std::string why;
        if (!parseValue(s, it->second.value, result, &why))
            errors->push_back({it->second.line, s.name + ": " + why});
        if (s.kind == ValueKind::checksum && sameIgnoringCase(it->second.value, "auto")) autoChecksum = true;
    }
    return autoChecksum;
}

}  // namespace

std::string exportText(const CodeplugImage& image) {
    std::string out(kHeader);
    const std::vector<Setting>& table = settingTable();
    std::size_t width = 0;
    for (const Setting& s : table) width = std::max(width, s.name.size());
    SettingGroup group = SettingGroup::notEdited;
    bool first = true;
    for (const Setting& s : table) {
        if (first || s.group != group) {
            const GroupInfo g = groupInfo(s.group);
            out += "\n# " + std::string(g.title);
            if (!g.hotKey.empty()) out.append(" ").append(g.hotKey);
            out += '\n';
            group = s.group;
            first = false;
        }
        std::string line = s.name;
        line.append(width - s.name.size(), ' ');
        // A right checksum is written as auto, so that an edit of a setting touches its own line alone.
        const bool autoChecksum =
            s.kind == ValueKind::checksum && image[kOffChecksum] == ImageChecksum(image);
        line += " = " + (autoChecksum ? std::string("auto") : exportValue(s, image));
        const std::string note = autoChecksum ? std::string() : exportNote(s, image);
        if (!note.empty()) line += "  # " + note;
        out += line + '\n';
    }
    return out;
}

bool importText(std::string_view text, CodeplugImage* image, std::vector<ImportError>* errors,
                std::map<std::string, int, std::less<>>* settingLines) {
    errors->clear();
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    int lineCount = 0;
    const ParsedLines lines = readLines(text, errors, &lineCount);
    CodeplugImage result{};
    const bool autoChecksum = applyLines(lines, lineCount + 1, result, errors);
    if (settingLines) {
        settingLines->clear();
        for (const auto& [name, parsed] : lines) (*settingLines)[name] = parsed.line;
    }
    if (!errors->empty()) {
        std::stable_sort(errors->begin(), errors->end(),
                         [](const ImportError& a, const ImportError& b) { return a.line < b.line; });
        return false;
    }
    if (autoChecksum) result[kOffChecksum] = ImageChecksum(result);
    *image = result;
    return true;
}
