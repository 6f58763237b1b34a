/*
 * Builds JSON text in one string as the calls come. levels_ holds the open brackets, each with
 * whether it is still empty, which decides commas and line breaks; afterKey_ says that the next
 * value belongs to a key already written. In an object key() writes the separator and indent, in
 * an array beforeValue() does. Asserts check that brackets match and that values in an object
 * follow a key.
 */
#include "image_tool/json_writer.h"

#include <cassert>
#include <cstdio>

#include "charset/utf8.h"

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        // Keeps the start of the character, so that one needing no escape is copied as its
        // original bytes, however many they are.
        const std::size_t at = i;
        const std::optional<char32_t> u = nextUtf8(text, &i);
        if (!u) {
            out += "\xEF\xBF\xBD";  // U+FFFD for the bytes that make no character
            continue;
        }
        switch (*u) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (*u < 0x20 || (*u >= 0x7F && *u <= 0x9F)) {  // C0, DEL and C1
                    char buf[16];  // room for any unsigned, as GCC's truncation check counts
                    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(*u));
                    out += buf;
                } else {
                    out.append(text.substr(at, i - at));
                }
        }
    }
    return out + "\"";
}

// A value after a key, or the outermost one, needs no separator. An array element gets a line of
// its own: the second element at depth 2 is preceded by a comma, a line break and four spaces.
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    assert(levels_.back().bracket == '[');
    out_ += levels_.back().empty ? "\n" : ",\n";
    levels_.back().empty = false;
    out_.append(2 * levels_.size(), ' ');
}

// The separator comes before the push, so the bracket is laid out as a member of its parent, and
// an array parent is marked as no longer empty.
void JsonWriter::open(char bracket) {
    beforeValue();
    out_ += bracket;
    levels_.push_back({bracket, true});
}

void JsonWriter::close(char bracket) {
    assert(!levels_.empty() && levels_.back().bracket == bracket);
    // Read before the pop removes it. An empty container closes on the same line, as []; otherwise
    // the bracket goes on a new line at the parent's indent.
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty) {
        out_ += "\n";
        out_.append(2 * levels_.size(), ' ');
    }
    out_ += bracket == '{' ? '}' : ']';
}

JsonWriter& JsonWriter::beginObject() {
    open('{');
    return *this;
}
JsonWriter& JsonWriter::endObject() {
    close('{');
    return *this;
}
JsonWriter& JsonWriter::beginArray() {
    open('[');
    return *this;
}
JsonWriter& JsonWriter::endArray() {
    close('[');
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    assert(!levels_.empty() && levels_.back().bracket == '{' && !afterKey_);
    out_ += levels_.back().empty ? "\n" : ",\n";
    levels_.back().empty = false;
    out_.append(2 * levels_.size(), ' ');
    out_ += jsonString(name) + ": ";
    afterKey_ = true;
    // Only names at depth 1 are kept, so hasKey("passed") is false when "passed" stands only
    // inside "validity_test".
    if (levels_.size() == 1) outerKeys_.emplace_back(name);
    return *this;
}

bool JsonWriter::hasKey(std::string_view name) const {
    for (const std::string& k : outerKeys_)
        if (k == name) return true;
    return false;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    beforeValue();
    out_ += jsonString(text);
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    beforeValue();
    out_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t n) {
    beforeValue();
    out_ += std::to_string(n);
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    out_ += "null";
    return *this;
}

// While a bracket is open no line break is added, so the length of the text can serve as an offset
// into the finished one, as prepareSignalEnding uses it.
std::string JsonWriter::text() const {
    return levels_.empty() && !out_.empty() ? out_ + "\n" : out_;
}
