#pragma once
// An App at start-up with the real file system in a scratch folder, and the File menu's
// place taken by a stand-in key handler, for the browser and title file tests.

#include <array>
#include <string>
#include <string_view>

#include "files/file_browser.h"
#include "platform/posix_file_system.h"
#include "screen/text_block.h"
#include "support/scratch_folder.h"
#include "support/test_app.h"

/// Stands for the File menu's key handler: the browser must give the keyboard back to it.
inline void fileMenuStandIn(App&, Key) {}

struct BrowserTestApp {
    ScratchFolder folder;  // first in, last out: the current directory for everything below
    PosixFileSystem files;
    TestApp t;
    std::array<std::uint8_t, kScreenBytes> beforeOpening{};

    BrowserTestApp() {
        t.start();
        t->platform.files = &files;
        t->focus.handler = fileMenuStandIn;
    }
    void open(TitleFileAction action) {
        beforeOpening = t->screen.text.bytes;
        openFileBrowser(*t, action);
    }
    /// Opens the browser, types the name into the Name box and presses Enter.
    void typeName(TitleFileAction action, std::string_view name) {
        open(action);
        t.type(name);
        t.press(kKeyEnter);
    }
    std::string title() const {
        return std::string(t.app->working.bytes.begin() + kOffPowerOnText,
                           t.app->working.bytes.begin() + kOffPowerOnText + kPowerOnTextLength);
    }
    void setTitle(std::string_view text) {
        for (int i = 0; i < kPowerOnTextLength; ++i)
            t.app->working[kOffPowerOnText + i] =
                static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
    }
    /// True when the browser is closed and the File menu has the keyboard again, with the
    /// screen as it was before the browser opened.
    bool backAtFileMenu() const {
        return t.app->focus.handler == fileMenuStandIn && !t.app->browser.open &&
               t.app->screen.text.bytes == beforeOpening && !t.terminal.cursorVisible;
    }
};

/// A text written as it looks, as the CP437 bytes of W cells.
template <std::size_t W>
std::string cp437Text(std::string_view utf8) {
    const auto row = cp437Row<W>(utf8);
    return std::string(row.begin(), row.end());
}
