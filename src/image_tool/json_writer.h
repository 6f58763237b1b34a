#pragma once
// The --json output of the commands: one JSON object, keys in lower_snake_case, written as it
// is built, two spaces of indent a level. Text that is not UTF-8 (a file name) has each byte
// that makes no character replaced by U+FFFD, so that the output always parses.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
  public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    /// The key of the next value in an object.
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool b);
    JsonWriter& value(std::int64_t n);
    JsonWriter& value(int n) { return value(static_cast<std::int64_t>(n)); }
    JsonWriter& null();
    /// A key and its value.
    template <typename T>
    JsonWriter& field(std::string_view name, const T& v) {
        return key(name).value(v);
    }
    /// The text so far, with a line break after the outermost value once it is complete.
    std::string text() const;
    /// Whether the outermost object has a member of that name.
    bool hasKey(std::string_view name) const;

  private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);

    std::string out_;
    struct Level {
        char bracket;
        bool empty;
    };
    std::vector<Level> levels_;
    bool afterKey_ = false;
    std::vector<std::string> outerKeys_;
};

/// `text` as a JSON string, quotes included.
std::string jsonString(std::string_view text);
