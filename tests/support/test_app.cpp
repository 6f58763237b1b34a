/*
 * Drives an App from a test without a keyboard or a display. Characters become key codes through a
 * US layout table, keys go straight to the handler that has the focus, and the screen memory is
 * read back row by row as strings. Raw bytes serve for comparing, UTF-8 and hex for showing a
 * difference.
 */
#include "support/test_app.h"

#include "shell/lifecycle.h"
#include "support/screen_rows.h"

namespace {
// Scan codes of the US layout for ASCII 0x20..0x7E.
constexpr std::uint8_t kAsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33,
    0x0C, 0x34, 0x35,                                                              // ' '..'/'
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,                    // 0..9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                                      // :..@
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                            // [..`
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a..m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n..z
    0x1A, 0x2B, 0x1B, 0x29,                                                        // {..~
};
}  // namespace

// '+' is 0x2B, so entry 0x2B - 0x20 = 11 gives scan code 0x0D. 'A' and 'a' share scan code 0x1E
// and are told apart by the character. Characters outside 0x20..0x7E have no entry and get scan
// code 0.
Key asciiKey(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return makeKey(0, u);
    return makeKey(kAsciiScan[u - 0x20], u);
}

std::array<Key, 5> valueKeys() {
    return {kKeyIns, kKeyDel, asciiKey('+'), asciiKey('-'), kKeySpace};
}

void TestApp::start(LinkSwitches switches) {
    startUp(*app, switches);
}

void TestApp::press(std::initializer_list<Key> ks) {
    // The handler is looked up again for each key, so when one key replaces it, the next key goes
    // to the new one. The queue of ScriptedKeys is not involved.
    for (Key k : ks) app->focus.handler(*app, k);
}

void TestApp::type(std::string_view text) {
    for (char c : text) press(asciiKey(c));
}

std::string TestApp::rowText(int row, int col, int count) const {
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(app->screen.text.ch({row, c}));
    return s;
}

std::string TestApp::rowAttrs(int row, int col, int count) const {
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(app->screen.text.attr({row, c}));
    return s;
}

std::string TestApp::rowLine(int row, int col, int count) const {
    return utf8Row(*app, row, col, count);
}

std::string TestApp::screenText() const {
    std::string out;
    for (int r = 0; r < kScreenRows; ++r) out += rowLine(r) + '\n';
    return out;
}

std::string attrRuns(std::initializer_list<std::pair<int, std::uint8_t>> runs) {
    std::string out;
    // The counts have to add up to the width compared: {{3, 0x39}, {77, 0x3F}} can match a full
    // row of 80.
    for (const auto& [count, attribute] : runs)
        out.append(static_cast<std::size_t>(count), static_cast<char>(attribute));
    return out;
}

std::string screenDifference(const TestApp& a, const TestApp& b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto hex = [](const std::string& attrs) {
        std::string out;
        for (char c : attrs) {
            // Goes through unsigned char because a plain char may be signed, and 0x9F would then
            // give a negative index. 0x3F comes out as "3F".
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 0xF];
        }
        return out;
    };
    std::string out;
    for (int r = 0; r < kScreenRows; ++r) {
        if (a.rowText(r) != b.rowText(r))
            out += "row " + std::to_string(r) + " text\n  " + a.rowLine(r) + "\n  " + b.rowLine(r) + "\n";
        if (a.rowAttrs(r) != b.rowAttrs(r))
            out += "row " + std::to_string(r) + " attributes\n  " + hex(a.rowAttrs(r)) + "\n  " +
                   hex(b.rowAttrs(r)) + "\n";
    }
    return out;
}
