// The JSON writer: text that a strict reader takes back as written, laid out two spaces a
// level with a line break once the outermost value is complete.

#include "image_tool/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "support/json_value.h"

namespace {

// Checks the JSON writer from two sides: its text is parsed back and the values compared, and its
// layout is compared character by character. Calls chain on one JsonWriter, which keeps track of
// the open levels: key() comes before a value or a nested begin, field() does key and value in
// one, and each begin needs its end. text() can be read at any point, but the closing line break
// is there only once the outermost value is complete. The string escaping is also tested alone
// through jsonString.
TEST(JsonWriter, EscapesWhatJsonMustAndKeepsWhatItMayNot) {
    JsonWriter j;
    j.beginObject()
        .field("quote", "a\"b\\c")
        .field("control", "\t\x01\n")
        .field("bad",
               "\xFF"
               "ok");
    j.key("list").beginArray().value(1).value(true).null().endArray();
    j.key("empty").beginObject().endObject().endObject();
    JsonValue v;
    std::string err;
    ASSERT_TRUE(parseJson(j.text(), &v, &err)) << err << j.text();
    EXPECT_EQ(v["quote"].string, "a\"b\\c");
    EXPECT_EQ(v["control"].string, "\t\x01\n");
    // The byte FF can't occur in UTF-8, so U+FFFD, written EF BF BD, takes its place and the text
    // after it is kept.
    EXPECT_EQ(v["bad"].string, "\xEF\xBF\xBDok");
    EXPECT_EQ(v["list"].items.size(), 3u);
    // The reader has to refuse these, or the parse above would prove little: a lenient one would
    // also take a stray comma, a repeated key or a raw control byte from the writer.
    for (const char* broken : {"{\"a\":1,}", "{\"a\":1,\"a\":2}", "[1] 2", "\"\x01\"", "{'a':1}", "01"})
        EXPECT_FALSE(parseJson(broken, &v, &err)) << broken;
}

TEST(JsonWriter, LaysOutEachLevelTwoSpacesInAndEndsTheCompleteValueWithALineBreak) {
    const struct {
        const char* label;
        std::function<void(JsonWriter&)> build;
        const char* text;
    } kCases[] = {
        {"nothing yet", [](JsonWriter&) {}, ""},
        {"an empty object", [](JsonWriter& j) { j.beginObject().endObject(); }, "{}\n"},
        {"an object still open", [](JsonWriter& j) { j.beginObject().field("a", 1); }, "{\n  \"a\": 1"},
        {"members in the order given",
         [](JsonWriter& j) { j.beginObject().field("b", false).field("a", "x").key("c").null().endObject(); },
         "{\n  \"b\": false,\n  \"a\": \"x\",\n  \"c\": null\n}\n"},
        {"an array of values, an empty array and an empty object in it",
         [](JsonWriter& j) {
             j.beginArray().value(7).beginArray().endArray().beginObject().endObject().endArray();
         },
         "[\n  7,\n  [],\n  {}\n]\n"},
        {"objects in an array in an object",
         [](JsonWriter& j) {
             // The chain can be broken into statements, because the open levels are kept in the
             // writer and not in what a call returns.
             j.beginObject().key("rows").beginArray();
             j.beginObject().field("n", 1).endObject();
             j.beginObject().field("n", 2).endObject();
             j.endArray().field("count", 2).endObject();
         },
         "{\n  \"rows\": [\n    {\n      \"n\": 1\n    },\n    {\n      \"n\": 2\n    }\n  ],\n  \"count\": "
         "2\n}\n"},
        {"the widest numbers",
         [](JsonWriter& j) {
             // A detour through double would show here, as it can't hold the largest 64-bit value
             // exactly.
             j.beginArray()
                 .value(std::numeric_limits<std::int64_t>::min())
                 .value(std::numeric_limits<std::int64_t>::max())
                 .value(-1)
                 .endArray();
         },
         "[\n  -9223372036854775808,\n  9223372036854775807,\n  -1\n]\n"},
        {"a lone value", [](JsonWriter& j) { j.value("x"); }, "\"x\"\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // A fresh writer for each case, since a level left open, as in the third case, would carry
        // over into the next.
        JsonWriter j;
        c.build(j);
        EXPECT_EQ(j.text(), c.text);
    }
}

TEST(JsonString, EscapesControlsAndQuotesKeepsCharactersAndReplacesBrokenBytes) {
    static const struct {
        const char* label;
        // A view with its own length, because one case begins with a zero byte and a plain literal
        // would end there.
        std::string_view text;
        const char* json;
    } kCases[] = {
        {"plain", "Map1 A1", "\"Map1 A1\""},
        {"the short escapes", "\"\\\n\r\t", "\"\\\"\\\\\\n\\r\\t\""},
        {"other controls and DEL as \\u escapes", std::string_view("\x00\x1F\x7F", 3),
         "\"\\u0000\\u001F\\u007F\""},
        {"C1 characters as \\u escapes", "\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0",
         "\"\\u0080\\u009B\\u009F\xC2\xA0\""},
        {"a slash is left alone", "a/b", "\"a/b\""},
        {"characters of two, three and four bytes kept", "\xC3\xA9\xE2\x95\x94\xF0\x9F\x93\x9F",
         "\"\xC3\xA9\xE2\x95\x94\xF0\x9F\x93\x9F\""},
        {"a lone continuation byte", "a\x80z", "\"a\xEF\xBF\xBDz\""},
        {"a sequence cut short at the end", "a\xE2\x95", "\"a\xEF\xBF\xBD\""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(jsonString(c.text), c.json);
    }
}

}  // namespace
