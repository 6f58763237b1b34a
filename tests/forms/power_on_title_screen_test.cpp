/*
 * Checks the window that Ctrl-F8 opens, which edits a display type and a title of fourteen
 * characters in the working image. The focus number ties the parts together: 0 is the type, and k
 * from 1 to 14 is the title byte at offset k - 1. Value keys step the type, while on a title
 * position the same keys are either characters to store or are ignored. The tests compare the
 * stored bytes, the painted cells and the focus after each sequence of keys.
 */
#include "forms/power_on_title_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "codeplug/codeplug_image.h"
#include "support/image_diff.h"
#include "support/screen_rows.h"
#include "support/test_app.h"

namespace {

constexpr Cell kPowerOnTitleCorner{3, 21};  // the window's top-left frame corner
constexpr int kTop = kPowerOnTitleCorner.row, kLeft = kPowerOnTitleCorner.col;
// The type fills the 16 cells after the divider. The title starts one cell further right, because
// a blank stands on either side of its 14 characters.
constexpr Cell kTypeAt = kPowerOnTitleCorner + Cell{1, 25};
constexpr Cell kTextAt = kPowerOnTitleCorner + Cell{3, 26};

void setTitle(App& app, std::string_view text) {
    // The text has to supply at least kPowerOnTextLength characters, since the loop reads exactly
    // that many; a shorter title must come padded with blanks.
    for (int i = 0; i < kPowerOnTextLength; ++i)
        app.working[kOffPowerOnText + i] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
}
void setType(App& app, int code) {
    // The type is the low three bits, so the code must be 0 to 7. The five bits above it are kept.
    app.working[kOffPowerOnType] = static_cast<std::uint8_t>((app.working[kOffPowerOnType] & 0xF8) | code);
}
std::string title(const App& app) {
    std::string s;
    for (int i = 0; i < kPowerOnTextLength; ++i) s += static_cast<char>(app.working[kOffPowerOnText + i]);
    return s;
}
std::string typeText(TestApp& t) {
    return utf8Row(*t, kTypeAt.row, kTypeAt.col, 16);
}
std::string shownTitle(TestApp& t) {
    return utf8Row(*t, kTextAt.row, kTextAt.col, 14);
}
/// The attribute letters of the title row with character position k (1..14) focused.
std::string titleRowAttrs(int focused) {
    // Positions count from 1 to match the focus numbers, so 0 (the type) or -1 marks none of them.
    // The result has 43 letters: 42 for the window and an S for the column beside it.
    std::string s = "F" + std::string(23, 'T') + "FV";
    for (int k = 1; k <= 14; ++k) s += k == focused ? '*' : 'V';
    return s + "VFS";
}

/// Start-up, then Ctrl-F8 and the focus on a field.
void openAt(TestApp& t, int field) {
    t.start();
    t.press(kKeyCtrlF8);
    for (int i = 0; i < field; ++i) t.press(kKeyRight);
}

TEST(PowerOnTitleScreen, PaintsTheTypeAndTheTitleOfTheImage) {
    TestApp t;
    t.start();
    setType(*t, 3);
    setTitle(*t, "Hello, World!~");
    t.press(kKeyCtrlF8);
    static const char* const kText[] = {
        "╔═[C-F8]════════════════╤════════════════╗", "║Power ON display type  │3=HAPPY HOLIDAYS║",
        "╟───────────────────────┼────────────────╢", "║\"User set\"display Title│ Hello, World!~ ║",
        "╚═══════════════════════╧════════════════╝",
    };
    const std::string kAttrs[] = {
        std::string(42, 'F'),       "F" + std::string(23, 'T') + "F" + std::string(16, '*') + "FS",
        std::string(42, 'F') + "S", titleRowAttrs(-1),
        std::string(42, 'F') + "S",
    };
    expectWindow(*t, kPowerOnTitleCorner, 42, kText, kAttrs);
}

TEST(PowerOnTitleScreen, TypeStepsCycleOverTheFiveTypesAndLeaveTheInvalidCodes) {
    struct Case {
        int from;
        Key key;
        int to;
        const char* shown;
    };
    // Valid codes form a ring from 0 to 4. The codes 5 to 7 lie outside it: a step forward from
    // any of them gives 0 and a step back gives 4, so 7 goes back to 4 and not to 6. Enter and a
    // letter leave the type alone.
    static const Case kCases[] = {
        {0, kKeyIns, 1, "1=VOICE MESSAGE "},       {1, asciiKey('+'), 2, "2=RAINY DAY !!! "},
        {2, kKeySpace, 3, "3=HAPPY HOLIDAYS"},     {3, kKeyIns, 4, "4=HAPPY BIRTHDAY"},
        {4, kKeyIns, 0, "  \" User set\"   "},     {0, kKeyDel, 4, "4=HAPPY BIRTHDAY"},
        {4, asciiKey('-'), 3, "3=HAPPY HOLIDAYS"}, {1, kKeyDel, 0, "  \" User set\"   "},
        {5, kKeyIns, 0, "  \" User set\"   "},     {6, asciiKey('+'), 0, "  \" User set\"   "},
        {7, kKeySpace, 0, "  \" User set\"   "},   {5, kKeyDel, 4, "4=HAPPY BIRTHDAY"},
        {6, asciiKey('-'), 4, "4=HAPPY BIRTHDAY"}, {7, kKeyDel, 4, "4=HAPPY BIRTHDAY"},
        {2, kKeyEnter, 2, "2=RAINY DAY !!! "},     {2, asciiKey('a'), 2, "2=RAINY DAY !!! "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        // The five bits above the type are tried all clear and all set, so a step that carried
        // into them or cleared them would be caught.
        for (std::uint8_t others : {0x00, 0xF8}) {
            TestApp t;
            t.start();
            t->working[kOffPowerOnType] = others;
            setType(*t, c.from);
            const CodeplugImage before = t->working;
            t.press({kKeyCtrlF8, c.key});
            EXPECT_EQ(t->working[kOffPowerOnType] & 7, c.to);
            EXPECT_EQ(changesOutside(before, t->working, {{kOffPowerOnType, 0x07}}), "");
            EXPECT_EQ(typeText(t), c.shown);
            EXPECT_EQ(t->focus.field, 0);
        }
    }
}

TEST(PowerOnTitleScreen, AnInvalidTypeCodeShowsAsSuchAndStaysUntilStepped) {
    for (int code : {5, 6, 7}) {
        SCOPED_TRACE(code);
        TestApp t;
        t.start();
        setType(*t, code);
        // Moving to the title and back without a value key must not turn the code into a valid
        // one.
        t.press({kKeyCtrlF8, kKeyDown, kKeyUp});
        EXPECT_EQ(typeText(t), std::to_string(code) + "=INVALID TYPE  ");
        EXPECT_EQ(t->working[kOffPowerOnType] & 7, code);
    }
}

TEST(PowerOnTitleScreen, TypingStoresEachCharacterAndMovesRight) {
    TestApp t;
    openAt(t, 1);
    // This is written after the window was opened, but the typing covers all fourteen positions,
    // so the title read from the screen comes from the keys alone.
    setTitle(*t, "              ");
    t.type("Happy + - day!");
    EXPECT_EQ(title(*t), "Happy + - day!");
    EXPECT_EQ(shownTitle(t), "Happy + - day!");
    EXPECT_EQ(t->focus.field, 14);
    EXPECT_EQ(attrLetters(*t, kTextAt.row, kLeft, 43), titleRowAttrs(14));
    t.type("?");  // the focus stays on the last position, which takes the next character
    EXPECT_EQ(title(*t), "Happy + - day?");
    EXPECT_EQ(t->focus.field, 14);
}

TEST(PowerOnTitleScreen, TypingInTheMiddleChangesOnlyThatPosition) {
    TestApp t;
    t.start();
    setTitle(*t, "ABCDEFGHIJKLMN");
    const CodeplugImage before = t->working;
    t.press(kKeyCtrlF8);
    // Five steps from the type reach position 5, which is the byte at offset 4. Storing the
    // character then moves the focus on to 6.
    for (int i = 0; i < 5; ++i) t.press(kKeyRight);
    t.press(makeKey(0, 0xE1));  // ß of the display's character set
    EXPECT_EQ(t->working[kOffPowerOnText + 4], 0xE1);
    // The 14 counts cells, not bytes: ß is one cell but two bytes in the UTF-8 string.
    EXPECT_EQ(utf8Row(*t, kTextAt.row, kTextAt.col, 14), "ABCDßFGHIJKLMN");
    EXPECT_EQ(changesOutside(before, t->working, {{kOffPowerOnText + 4, 0xFF}}), "");
    EXPECT_EQ(t->focus.field, 6);
}

TEST(PowerOnTitleScreen, KeysThatCannotBeStoredChangeNothingOnATitlePosition) {
    // The codes 0x7F, 0xA0 and 0xFF lie directly outside the stored ranges 0x20 to 0x7E and 0xA1
    // to 0xFE, and 0x80 lies in the gap between them. Insert and Delete step the type on field 0
    // but must do nothing here.
    static const struct {
        const char* label;
        Key key;
    } kKeys[] = {
        {"Backspace", kKeyBackspace},
        {"Enter", kKeyEnter},
        {"Tab", kKeyTab},
        {"Escape", kKeyEsc},
        {"Insert", kKeyIns},
        {"Delete", kKeyDel},
        {"code 0x7F", makeKey(0x0E, 0x7F)},
        {"code 0x80", makeKey(0, 0x80)},
        {"code 0xA0", makeKey(0, 0xA0)},
        {"code 0xFF", makeKey(0, 0xFF)},
        {"a control code", makeKey(0x1E, 1)},
        {"Ctrl-F4", kKeyCtrlF4},
        {"Home", kKeyHome},
    };
    for (const auto& k : kKeys) {
        SCOPED_TRACE(k.label);
        TestApp t;
        openAt(t, 7);
        const CodeplugImage before = t->working;
        const auto screen = t->screen.text.bytes;
        t.press(k.key);
        EXPECT_EQ(t->working, before);
        EXPECT_EQ(t->screen.text.bytes, screen);
        EXPECT_EQ(t->focus.field, 7);
    }
}

TEST(PowerOnTitleScreen, TheEdgesOfTheStoredCodeRangesAreStored) {
    // First and last code of each of the two stored ranges; the codes just beyond them are among
    // the refused keys of the test above.
    for (std::uint8_t code : {0x20, 0x7E, 0xA1, 0xFE}) {
        SCOPED_TRACE(code);
        TestApp t;
        openAt(t, 3);
        t.press(makeKey(0, code));
        EXPECT_EQ(t->working[kOffPowerOnText + 2], code);
        EXPECT_EQ(t->focus.field, 4);
    }
}

TEST(PowerOnTitleScreen, ArrowsMoveOverTheTypeAndTheFourteenPositions) {
    struct Case {
        int from;
        Key key;
        int to;
    };
    // Left and Right treat the 15 fields as a ring, so Left from 0 gives 14 and Right from 14
    // gives 0. Up and Down only switch between the two rows: from the type to position 1, and from
    // any tested title position to the type, whatever the column.
    static const Case kCases[] = {
        {0, kKeyRight, 1}, {1, kKeyLeft, 0}, {0, kKeyLeft, 14}, {14, kKeyRight, 0},
        {6, kKeyRight, 7}, {6, kKeyLeft, 5}, {0, kKeyDown, 1},  {0, kKeyUp, 1},
        {9, kKeyUp, 0},    {9, kKeyDown, 0}, {1, kKeyUp, 0},    {14, kKeyDown, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        TestApp t;
        t.start();
        t.press(kKeyCtrlF8);
        const CodeplugImage before = t->working;
        for (int i = 0; i < c.from; ++i) t.press(kKeyRight);
        t.press(c.key);
        EXPECT_EQ(t->focus.field, c.to);
        EXPECT_EQ(t->working, before);
        // Both rows are compared after the move, so a highlight left behind on the old field would
        // fail as well as a missing one on the new field.
        EXPECT_EQ(attrLetters(*t, kTypeAt.row, kTypeAt.col, 16), std::string(16, c.to == 0 ? '*' : 'V'));
        EXPECT_EQ(attrLetters(*t, kTextAt.row, kLeft, 43), titleRowAttrs(c.to));
    }
}

TEST(PowerOnTitleScreen, PlusMinusAndSpaceAreCharactersOnATitlePosition) {
    TestApp t;
    openAt(t, 1);
    // On field 0 these three keys would step the type. Here each is stored and moves the focus on,
    // from position 1 to 4.
    t.press({asciiKey('+'), asciiKey('-'), kKeySpace});
    EXPECT_EQ(t->working[kOffPowerOnText], '+');
    EXPECT_EQ(t->working[kOffPowerOnText + 1], '-');
    EXPECT_EQ(t->working[kOffPowerOnText + 2], ' ');
    EXPECT_EQ(t->focus.field, 4);
}

}  // namespace
