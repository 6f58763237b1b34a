#pragma once
// What --json prints: one object per command, its keys documented in each command's help, each
// of them there in every ending (null when it has no value), so that a reader never meets a
// missing one. Every object ends with "reason" (null when the command did not fail) and
// "exit_code".

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "codeplug/codeplug_image.h"
#include "image_tool/json_writer.h"
#include "image_tool/tool_commands.h"
#include "settings/image_report.h"

/// The object of one command, printed on standard output by finish() when --json was given.
class JsonResult {
  public:
    JsonResult(ToolContext& ctx, bool enabled);
    ~JsonResult();
    JsonResult(const JsonResult&) = delete;
    JsonResult& operator=(const JsonResult&) = delete;
    bool enabled() const { return enabled_; }
    JsonWriter& writer() { return writer_; }
    template <typename T>
    JsonResult& field(std::string_view name, const T& v) {
        if (enabled_) writer_.field(name, v);
        return *this;
    }
    /// The keys of the command's object besides "reason" and "exit_code": each that has no value
    /// when the object ends is null, after the others.
    JsonResult& keys(std::initializer_list<std::string_view> names);
    /// Adds "reason" (null when empty) and "exit_code", prints the object; returns the code.
    int finish(int code, const std::string& reason = "");
    /// What a signal that ends the command from now on prints instead (the signal epilogue
    /// writes it): the fields so far, those that `fields` adds, then "signal" (its name),
    /// "reason" and "exit_code" (128 and its number). The next call replaces it; finish() and
    /// the end of this object drop it.
    void prepareSignalEnding(const std::function<void(JsonWriter&)>& fields, const std::string& reason);

  private:
    ToolContext& ctx_;
    bool enabled_;
    bool endingPrepared_ = false;
    JsonWriter writer_;
    std::vector<std::string> keys_;
    /// Each of keys_ that `j` lacks, as null; but those of a signal's ending, written after.
    void addMissingKeys(JsonWriter& j) const;
};

/// "settings": every setting by name, with its screen group, label, the value as `show`
/// prints it ("shown") and as the text form writes it ("value").
void addSettings(JsonWriter& j, const CodeplugImage& image);
/// "validity_test" {"passed", "failures"} and "checksum" {"stored", "computed", "correct"}.
void addVerdict(JsonWriter& j, const CodeplugImage& image);
/// key: [{"name", nameA: value, nameB: value}, ...].
void addDifferences(JsonWriter& j, std::string_view key, const std::vector<SettingDifference>& diffs,
                    std::string_view nameA, std::string_view nameB);
