// The power-on title saved to a file and loaded back, in the real program in tmux.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/scratch_folder.h"
#include "support/tmux_driver.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr auto kWait = 5s;

// Waits until a file holds these bytes.
bool waitForFile(const std::string& path, const std::string& bytes) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (ScratchFolder::readFile(path) != bytes) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Waits until the screen no longer shows a text.
bool waitForNoText(TmuxSession& s, std::string_view utf8, PaneScreen* seen) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    for (;;) {
        *seen = s.capture();
        if (!seen->contains(utf8)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

TEST(TitleFileEndToEnd, SavedTitleComesBackWhenTheMenuCloses) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    ScratchFolder folder;
    TmuxSession s({.env = {"TERM=xterm-256color", "ESCDELAY=25"}});
    std::string err;
    ASSERT_TRUE(s.start("cd '" + folder.path() + "' && " RV417K_BINARY, &err)) << err;
    PaneScreen seen;
    ASSERT_TRUE(s.waitForText("Brindlecot RV417K", kWait, &seen)) << seen.dump();

    // The title screen, a title of 14 characters typed into it.
    s.sendKeys({"C-F8", "Right"});
    s.sendText("Saved title 01");
    ASSERT_TRUE(s.waitForText("Saved title 01", kWait, &seen)) << seen.dump();

    // Alt-F, "Save Power ON display text", a name, Enter.
    s.sendKeys({"M-f", "Down", "Down", "Enter"});
    ASSERT_TRUE(s.waitForText("┌─ Name ─┐", kWait, &seen)) << "Enter on the Save item\n" << seen.dump();
    s.sendText("MYTITLE");
    s.sendKeys({"Enter"});
    EXPECT_TRUE(waitForFile(folder.path() + "/MYTITLE.TXT", "Saved title 01\r\n\x1A"s))
        << "MYTITLE.TXT holds \"" << ScratchFolder::readFile(folder.path() + "/MYTITLE.TXT") << "\"";
    ASSERT_TRUE(waitForNoText(s, "─ Name ─", &seen)) << "the browser stayed\n" << seen.dump();
    ASSERT_TRUE(seen.contains("Save Power ON display text")) << "the File menu went\n" << seen.dump();

    s.sendKeys({"Escape"});
    ASSERT_TRUE(waitForNoText(s, "Save Power ON display text", &seen)) << seen.dump();
    // Another title over the first seven characters.
    for (int i = 0; i < 13; ++i) s.sendKeys({"Left"});
    s.sendText("Changed");
    ASSERT_TRUE(s.waitForText("Changeditle 01", kWait, &seen)) << seen.dump();

    // Alt-F, "Load Power ON display text", the name in other letters, Enter, the menu closed.
    s.sendKeys({"M-f", "Down", "Enter"});
    ASSERT_TRUE(s.waitForText("┌─ Name ─┐", kWait, &seen)) << "Enter on the Load item\n" << seen.dump();
    s.sendText("mytitle");
    s.sendKeys({"Enter"});
    ASSERT_TRUE(waitForNoText(s, "─ Name ─", &seen)) << seen.dump();
    s.sendKeys({"Escape"});
    EXPECT_TRUE(s.waitForText("Saved title 01", kWait, &seen))
        << "the loaded title is not on the screen after the menu closed\n"
        << seen.dump();

    s.sendKeys({"F10"});
    int status = -1;
    ASSERT_TRUE(s.waitForExit(kWait, &status));
    EXPECT_EQ(status, 0);
}

}  // namespace
