/*
 * Parses JSON by recursive descent: parseJson resets the result and hands it to a Parser, whose
 * value() picks a reader by the first character and is called again by array() and object() for
 * what they contain. The readers share pos_, the next unread byte, and fill the JsonValue in
 * place. A reader that fails leaves its reason in why_ and returns false, and document() adds the
 * byte position to the message. Lookups in the finished tree give a shared null value for an
 * absent member or item, so they can be chained without checks.
 */
#include "support/json_value.h"

#include <cstdlib>

#include "charset/utf8.h"

namespace {

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool document(JsonValue* out, std::string* err) {
        skipBlanks();
        if (!value(out, 0)) return failed(err);
        skipBlanks();
        if (pos_ != text_.size()) {
            why_ = "text after the value";
            return failed(err);
        }
        return true;
    }

  private:
    // The position is where reading stopped, not always the first wrong byte. For "[1 x" it is
    // byte 3, the x; after an unknown escape it is already past the escape letter.
    bool failed(std::string* err) const {
        *err = "at byte " + std::to_string(pos_) + ": " + why_;
        return false;
    }
    bool fail(const char* why) {
        why_ = why;
        return false;
    }
    void skipBlanks() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    // substr stops at the end of the text, so a cut-off "tru" compares unequal and nothing is read
    // beyond it. The byte after the word is not checked here: in "truex" the x is refused by the
    // caller, which expects a separator or the end.
    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return fail("unknown word");
        pos_ += word.size();
        return true;
    }

    bool value(JsonValue* out, int depth) {
        // The outermost value has depth 0 and each array or object adds one, so 65 nested arrays
        // are read and a 66th is refused. This bounds the recursion and with it the stack.
        if (depth > 64) return fail("nested too deep");
        if (pos_ >= text_.size()) return fail("a value is missing");
        const char c = text_[pos_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out->kind = JsonValue::Kind::string;
            return string(&out->string);
        }
        if (c == 't' || c == 'f') {
            out->kind = JsonValue::Kind::boolean;
            out->boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out->kind = JsonValue::Kind::null;
            return literal("null");
        }
        // Every other first character lands here, so a stray letter is reported by number() as
        // "not a value".
        return number(out);
    }

    bool number(JsonValue* out) {
        const std::size_t start = pos_;
        const auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
        // A leading zero ends the integer part. In "01" the number is 0, and the caller then
        // refuses the 1 that follows.
        if (pos_ < text_.size() && text_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return fail("not a value");
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digits()) return fail("digits must follow the point");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return fail("digits must follow the exponent");
        }
        out->kind = JsonValue::Kind::number;
        // strtod needs a terminated string, which a view does not give, hence the copy. A number
        // too large for a double, such as 1e999, is accepted as infinity.
        out->number = std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
        return true;
    }

    bool hex4(unsigned* u) {
        if (pos_ + 4 > text_.size()) return fail("\\u needs four hexadecimal digits");
        *u = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return fail("\\u needs four hexadecimal digits");
            *u = *u << 4 | static_cast<unsigned>(d);
        }
        return true;
    }

    // Reads values and object keys alike, with pos_ on the opening quote at entry and just past
    // the closing one on success. The result holds the decoded text, not the escapes.
    bool string(std::string* out) {
        ++pos_;  // the opening quote
        out->clear();
        for (;;) {
            if (pos_ >= text_.size()) return fail("a string is not closed");
            // Unsigned, because a plain char may be negative from 0x80 up and would then fail the
            // control character test below.
            const unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20) return fail("a control character in a string");
            if (c == '\\') {
                ++pos_;
                if (pos_ >= text_.size()) return fail("a string is not closed");
                const char e = text_[pos_++];
                switch (e) {
                    case '"':
                    case '\\':
                    case '/':
                        out->push_back(e);
                        break;
                    case 'b':
                        out->push_back('\b');
                        break;
                    case 'f':
                        out->push_back('\f');
                        break;
                    case 'n':
                        out->push_back('\n');
                        break;
                    case 'r':
                        out->push_back('\r');
                        break;
                    case 't':
                        out->push_back('\t');
                        break;
                    case 'u': {
                        unsigned u = 0;
                        if (!hex4(&u)) return false;
                        if (u >= 0xD800 && u <= 0xDBFF) {
                            unsigned low = 0;
                            if (text_.substr(pos_, 2) != "\\u") return fail("a lone surrogate");
                            pos_ += 2;
                            if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF) return fail("a lone surrogate");
                            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                        } else if (u >= 0xDC00 && u <= 0xDFFF) {
                            return fail("a lone surrogate");
                        }
                        appendUtf8(*out, u);
                        break;
                    }
                    default:
                        return fail("an unknown escape");
                }
                continue;
            }
            // Unescaped text is copied one whole UTF-8 sequence at a time, after nextUtf8 has
            // accepted it and moved pos_ past it.
            const std::size_t at = pos_;
            if (!nextUtf8(text_, &pos_)) return fail("a string that is not UTF-8");
            out->append(text_.substr(at, pos_ - at));
        }
    }

    bool array(JsonValue* out, int depth) {
        out->kind = JsonValue::Kind::array;
        ++pos_;
        skipBlanks();
        // The closing bracket is accepted here or after an item, but not after a comma: in "[1,]"
        // value() meets the bracket and fails.
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipBlanks();
            // The item is added first and filled in place. The pointer stays valid during the
            // recursion, because nested values grow their own vectors and not this one.
            out->items.emplace_back();
            if (!value(&out->items.back(), depth + 1)) return false;
            skipBlanks();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return fail("expected , or ]");
        }
    }

    bool object(JsonValue* out, int depth) {
        out->kind = JsonValue::Kind::object;
        ++pos_;
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a key");
            std::string key;
            if (!string(&key)) return false;
            if (out->has(key)) return fail("a key given twice");
            skipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected :");
            ++pos_;
            skipBlanks();
            out->members.emplace_back(key, JsonValue{});
            if (!value(&out->members.back().second, depth + 1)) return false;
            skipBlanks();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return fail("expected , or }");
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string why_;
};

// The static object outlives every caller, which lets the lookups return a reference even when
// they find no entry.
const JsonValue& nothing() {
    static const JsonValue none;
    return none;
}

}  // namespace

bool JsonValue::has(std::string_view key) const {
    for (const auto& [k, v] : members)
        if (k == key) return true;
    return false;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    for (const auto& [k, v] : members)
        if (k == key) return v;
    return nothing();
}

const JsonValue& JsonValue::operator[](std::size_t i) const {
    return i < items.size() ? items[i] : nothing();
}

std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : members) out.push_back(k);
    return out;
}

// After a failure *out may hold the part read before the error. *err is written only on failure
// and must not be null.
bool parseJson(std::string_view text, JsonValue* out, std::string* err) {
    *out = JsonValue{};
    return Parser(text).document(out, err);
}
