/*
 * Turns one pager's report into a single JSON line. seriesPagerLine builds the object in a
 * JsonWriter, where an empty text, an absent serial, an empty code list or a zero count becomes
 * null, and oneLine then folds the writer's indented layout into one line ending in a line break.
 */
#include "image_tool/series_json.h"

#include "image_tool/json_writer.h"
#include "image_tool/series_positions.h"
#include "settings/number_text.h"

namespace {

void textOrNull(JsonWriter& j, std::string_view name, const std::string& text) {
    j.key(name);
    if (text.empty())
        j.null();
    else
        j.value(text);
}

/// The writer's layout on one line: its line breaks and indents fall outside strings, which
/// carry theirs escaped.
std::string oneLine(const std::string& text) {
    std::string out;
    bool lineStart = false;
    for (const char c : text) {
        if (c == '\n') {
            lineStart = true;
            continue;
        }
        // Only spaces straight after a line break are dropped; once another character is seen,
        // spaces stay, so those inside a string survive.
        if (lineStart && c == ' ') continue;
        lineStart = false;
        out += c;
    }
    return out + "\n";
}

}  // namespace

std::string seriesPagerLine(const SeriesPagerReport& r) {
    JsonWriter j;
    j.beginObject().field("pager", r.pager);
    textOrNull(j, "order", r.order);
    j.field("port", r.port).key("serial_number");
    // Tests whether a serial is present, not its value, so a serial of 0 would still be written as
    // digits.
    if (r.serial)
        j.value(sevenDigits(*r.serial));
    else
        j.null();
    j.key("cap_codes");
    if (r.codes.empty()) j.null();
    if (!r.codes.empty()) {
        j.beginArray();
        for (const SlotCode& c : r.codes)
            j.beginObject()
                .field("slot", slotText(c.map, c.slot))
                .field("cap_code", sevenDigits(c.code))
                .endObject();
        j.endArray();
    }
    j.field("result", r.result).field("attempts", r.attempts);
    textOrNull(j, "backup_file", r.backup);
    textOrNull(j, "stage", r.stage);
    textOrNull(j, "reason", r.reason);
    j.field("write_began", r.writeBegan).field("data_phase_began", r.dataPhaseBegan);
    j.field("programmed", r.programmed).key("count");
    if (r.count)
        j.value(r.count);
    else
        j.null();
    j.endObject();
    return oneLine(j.text());
}
