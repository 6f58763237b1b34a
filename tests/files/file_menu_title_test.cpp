// The File menu's two title entries, from the hot keys on, against a scratch folder.

#include <gtest/gtest.h>

#include <string>

#include "app/menu_state.h"
#include "files/file_browser.h"
#include "files/title_file.h"
#include "platform/posix_file_system.h"
#include "support/scratch_folder.h"
#include "support/test_app.h"

namespace {

// Values of menu.index. The two entries are neighbours, so one Down leads from load to save.
constexpr int kLoadItem = 4, kSaveItem = 5;

// Members are destroyed in reverse order: t goes before files, which its platform points to, and
// the folder goes last.
struct FileMenuTitle : ::testing::Test {
    ScratchFolder folder;  // the current directory for everything below
    PosixFileSystem files;
    TestApp t;

    void SetUp() override {
        t.start();
        t->platform.files = &files;
    }
    /// Alt-F, then Down until the bar is on the item.
    void openFileMenuAt(int item) {
        // The menu has to be closed on entry. A failed ASSERT here returns from this helper only,
        // and the calling test runs on.
        t.press(kKeyAltF);
        ASSERT_EQ(t->menu.open, kMenuFile);
        // The bound of eight presses ends the loop even if the bar never reaches the item.
        for (int i = 0; i < 8 && t->menu.index != item; ++i) t.press(kKeyDown);
        ASSERT_EQ(t->menu.index, item);
    }
    // The text needs at least kPowerOnTextLength characters, so short titles are padded with
    // blanks. The bytes go straight into working memory, without a key press or a redraw.
    void setTitle(const std::string& text) {
        for (int i = 0; i < kPowerOnTextLength; ++i)
            t->working[kOffPowerOnText + i] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
    }
};

TEST_F(FileMenuTitle, EachTitleEntryOpensTheBrowserAndEscComesBackToTheMenu) {
    const struct {
        const char* label;
        int item;
        TitleFileAction action;
    } cases[] = {
        {"Load Power ON display text", kLoadItem, TitleFileAction::load},
        {"Save Power ON display text", kSaveItem, TitleFileAction::save},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        openFileMenuAt(c.item);
        // Copies taken while the menu is open and before Enter, so that the screen and key handler
        // after Esc can be compared with them.
        const auto menuScreen = t->screen.text.bytes;
        const FieldHandler menuHandler = t->focus.handler;
        t.press(kKeyEnter);
        EXPECT_TRUE(t->browser.open);
        EXPECT_EQ(t->browser.action, c.action);
        EXPECT_EQ(t->focus.handler, nameBoxKeys);
        EXPECT_TRUE(t.terminal.cursorVisible);

        t.press(kKeyEsc);
        EXPECT_FALSE(t->browser.open);
        EXPECT_EQ(t->focus.handler, menuHandler);
        EXPECT_EQ(t->menu.open, kMenuFile);
        EXPECT_EQ(t->menu.index, c.item);
        EXPECT_TRUE(t->screen.text.bytes == menuScreen) << t.screenText();
        EXPECT_FALSE(t.terminal.cursorVisible);
        t.press(kKeyEsc);  // the menu closes as ever
        EXPECT_EQ(t->menu.open, kMenuNone);
    }
}

TEST_F(FileMenuTitle, SavedTitleComesBackOnTheTitleScreenWhenTheMenuCloses) {
    // Puts the title screen under the menu, where the title is read from the display at the end.
    t.press(kKeyCtrlF8);
    setTitle("Round trip    ");
    openFileMenuAt(kSaveItem);
    t.press(kKeyEnter);
    t.type("ROUND");
    t.press(kKeyEnter);
    // Fourteen title characters, blanks included, then three closing bytes.
    EXPECT_EQ(ScratchFolder::readFile("ROUND.TXT"), "Round trip    \r\n\x1A");
    EXPECT_EQ(t->menu.open, kMenuFile);
    t.press(kKeyEsc);

    // Overwrites the title in memory, so the first text can come back only from the file. The name
    // is then typed in small letters to match ROUND.TXT.
    setTitle("Other title   ");
    openFileMenuAt(kLoadItem);
    t.press(kKeyEnter);
    t.type("round");
    t.press(kKeyEnter);
    EXPECT_EQ(t->menu.open, kMenuFile);
    t.press(kKeyEsc);
    EXPECT_EQ(t.rowText(6, 47, 14), "Round trip    ") << t.screenText();
}

TEST_F(FileMenuTitle, UnworkableBoxGoesBackToTheMenu) {
    openFileMenuAt(kLoadItem);
    const auto menuScreen = t->screen.text.bytes;
    t.press(kKeyEnter);
    t.type("NOFILE");
    t.press(kKeyEnter);
    EXPECT_EQ(t->focus.handler, unworkableBoxKeys);
    // F1 stands for any key. It removes box and browser together, and the menu's screen must
    // return byte for byte.
    t.press(kKeyF1);
    EXPECT_FALSE(t->browser.open);
    EXPECT_EQ(t->menu.open, kMenuFile);
    EXPECT_TRUE(t->screen.text.bytes == menuScreen) << t.screenText();
    t.press(kKeyDown);  // the menu's own keys work again
    EXPECT_EQ(t->menu.index, kSaveItem);
}

}  // namespace
