#pragma once
// A strict JSON reader for the tests of --json: the whole text must be one value of RFC 8259
// (no trailing commas, no comments, strings of valid UTF-8 without raw control characters),
// and an object must not give a key twice.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  ///< in the order given

    bool has(std::string_view key) const;
    /// The member or item; a null value when there is none.
    const JsonValue& operator[](std::string_view key) const;
    const JsonValue& operator[](std::size_t i) const;
    std::vector<std::string> keys() const;
};

/// False, with the place and reason, when the text is not one JSON value.
bool parseJson(std::string_view text, JsonValue* out, std::string* err);
