#pragma once
// An App with scripted keys and a fake terminal, for logic and screen tests.

#include <array>
#include <deque>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "app/app.h"
#include "link/link_switches.h"
#include "platform/terminal.h"
#include "shell/screen_table.h"
#include "support/recording_speaker.h"
#include "support/screen_id_printer.h"
#include "support/virtual_clock.h"

struct ScriptedKeys : KeySource {
    std::deque<Key> keys;
    int discarded = 0;
    bool waitKey(Key* key) override {
        if (keys.empty()) return false;
        *key = keys.front();
        keys.pop_front();
        return true;
    }
    bool keyWaiting() override { return !keys.empty(); }
    void discardPending() override {
        discarded += static_cast<int>(keys.size());
        keys.clear();
    }
};

struct FakeTerminal : Terminal {
    bool mono = false;
    int presents = 0;
    bool cursorVisible = false;
    int cursorRow = 0, cursorCol = 0;
    int beeps = 0;
    bool monochrome() const override { return mono; }
    void present(std::span<const std::uint8_t, 4000>) override { ++presents; }
    void setCursor(bool visible, int row, int col) override {
        cursorVisible = visible;
        cursorRow = row;
        cursorCol = col;
    }
    void beep() override { ++beeps; }
};

/// Owns an App and its test doubles. `start()` runs the program's start-up.
struct TestApp {
    std::unique_ptr<App> app = std::make_unique<App>();
    ScriptedKeys keys;
    FakeTerminal terminal;
    VirtualClock clock;
    RecordingSpeaker speaker;

    TestApp() {
        app->platform.keys = &keys;
        app->platform.terminal = &terminal;
        app->platform.clock = &clock;
        app->platform.speaker = &speaker;
        app->routines = shellRoutines();
    }
    App& operator*() { return *app; }
    App* operator->() { return app.get(); }

    void start(LinkSwitches switches = {});
    /// Hands each key to the current FieldHandler, as the key loop does (F10 excepted).
    void press(std::initializer_list<Key> ks);
    void press(Key k) { press({k}); }
    /// Types the characters of a text (ASCII) as keys with their character codes.
    void type(std::string_view text);

    /// The characters of a screen row from a column, as a string of CP437 bytes.
    std::string rowText(int row, int col = 0, int count = 80) const;
    /// The attribute bytes of a screen row from a column.
    std::string rowAttrs(int row, int col = 0, int count = 80) const;
    /// The characters of a screen row from a column, as UTF-8 (box characters as they look).
    std::string rowLine(int row, int col = 0, int count = 80) const;
    /// The whole screen as UTF-8 text, one line per row: for failure messages and for looking.
    std::string screenText() const;
};

/// The key code of a printable ASCII character, as a US keyboard gives it.
Key asciiKey(char c);

/// The keys that step or invert a value on the editing screens: Ins, Del, '+', '-' and Space.
std::array<Key, 5> valueKeys();

/// The rows in which two screens differ (characters or attributes), each as it is in a and
/// in b; empty when the screens are equal byte for byte.
std::string screenDifference(const TestApp& a, const TestApp& b);

/// A row of attribute bytes written as runs: attrRuns({{3, 0x39}, {7, 0x3F}}) is three
/// 0x39 bytes followed by seven 0x3F bytes; compare it with TestApp::rowAttrs.
std::string attrRuns(std::initializer_list<std::pair<int, std::uint8_t>> runs);
