/*
 * Builds the one JSON object a command prints, and the nested reports that go into it. The
 * constructor opens the object, the command adds fields, and finish() fills the gaps, closes and
 * prints it. A command that a signal may end can also leave a completed copy with the signal
 * epilogue, which finish() or the destructor withdraws.
 */
#include "image_tool/json_reports.h"

#include <algorithm>
#include <ostream>

#include "image_tool/signal_epilogue.h"

#include "settings/number_text.h"
#include "settings/setting_table.h"
#include "settings/value_format.h"

JsonResult::JsonResult(ToolContext& ctx, bool enabled) : ctx_(ctx), enabled_(enabled) {
    if (enabled_) writer_.beginObject();
}

JsonResult::~JsonResult() {
    // Covers a command that leaves without finish(); after finish() the flag is already false.
    if (endingPrepared_) setEpilogueJson({}, {}, {});
}

JsonResult& JsonResult::keys(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) keys_.emplace_back(n);
    return *this;
}

void JsonResult::addMissingKeys(JsonWriter& j) const {
    // "signal" is left to the callers because its place is after the other missing keys: null in
    // finish(), a name in a signal's ending.
    for (const std::string& k : keys_)
        if (k != "signal" && !j.hasKey(k)) j.key(k).null();
}

void JsonResult::prepareSignalEnding(const std::function<void(JsonWriter&)>& fields,
                                     const std::string& reason) {
    if (!enabled_) return;
    // Works on a copy, so the real object stays open and can take more fields.
    JsonWriter j = writer_;
    fields(j);
    addMissingKeys(j);
    // Written with an empty name and a code of 0, then cut where the handler puts the signal's.
    j.key("signal");
    // The text so far ends just before the value; the 1 steps over its opening quote. If it is 40
    // characters long, the first piece is 41 and ends inside the quotes, where the signal's name
    // goes.
    const std::size_t name = j.text().size() + 1;
    j.value("").field("reason", reason).key("exit_code");
    const std::size_t code = j.text().size();
    const std::string text = j.value(0).endObject().text();
    const std::string_view all(text);
    // The three pieces surround two gaps: the name between its quotes, and the exit code, where
    // code + 1 leaves out the single digit 0.
    setEpilogueJson(all.substr(0, name), all.substr(name, code - name), all.substr(code + 1));
    endingPrepared_ = true;
}

int JsonResult::finish(int code, const std::string& reason) {
    // Withdrawn before printing, so that a later signal does not print the prepared object as
    // well.
    if (endingPrepared_) setEpilogueJson({}, {}, {});
    endingPrepared_ = false;
    if (!enabled_) return code;
    addMissingKeys(writer_);
    if (!writer_.hasKey("signal") && std::find(keys_.begin(), keys_.end(), "signal") != keys_.end())
        writer_.key("signal").null();
    writer_.key("reason");
    if (reason.empty())
        writer_.null();
    else
        writer_.value(reason);
    writer_.field("exit_code", code).endObject();
    ctx_.out << writer_.text() << std::flush;
    // A second finish() then prints nothing and just returns its code, and field() adds nothing
    // more.
    enabled_ = false;
    return code;
}

void addSettings(JsonWriter& j, const CodeplugImage& image) {
    j.key("settings").beginObject();
    for (const Setting& s : settingTable()) {
        j.key(s.name).beginObject();
        j.field("group", groupInfo(s.group).title);
        j.field("label", s.label);
        j.field("shown", shownValue(s, image));
        j.field("value", exportValue(s, image));
        j.endObject();
    }
    j.endObject();
}

void addVerdict(JsonWriter& j, const CodeplugImage& image) {
    // An empty list means the image passed, and gives "passed" true with an empty "failures"
    // array.
    const std::vector<std::string> failures = validityFailures(image);
    j.key("validity_test").beginObject().field("passed", failures.empty()).key("failures").beginArray();
    for (const std::string& f : failures) j.value(f);
    j.endArray().endObject();
    const std::uint8_t sum = ImageChecksum(image);
    j.key("checksum").beginObject();
    j.field("stored", hexByte(image[kOffChecksum])).field("computed", hexByte(sum));
    j.field("correct", sum == image[kOffChecksum]).endObject();
}

void addDifferences(JsonWriter& j, std::string_view key, const std::vector<SettingDifference>& diffs,
                    std::string_view nameA, std::string_view nameB) {
    j.key(key).beginArray();
    for (const SettingDifference& d : diffs)
        j.beginObject().field("name", d.name).field(nameA, d.a).field(nameB, d.b).endObject();
    j.endArray();
}
