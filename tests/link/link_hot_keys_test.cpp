// F2, F3 and F4 from the screens: the transfers and what follows them.
#include <gtest/gtest.h>

#include "codeplug/codeplug_image.h"
#include "link/write_protocol.h"
#include "sim/factory_eeprom.h"
#include "support/pager_app.h"

namespace {

TEST(LinkHotKeys, F4ReadsThePagerAndPaintsTheCurrentScreenWithItsValues) {
    PagerApp t;
    t.start();
    CodeplugImage img = asImage(factoryEeprom());
    writeCapCodeAddress(img, 0, 0, 1999999);
    // The checksum is renewed after the address has changed; a read refuses an image whose
    // checksum does not match.
    img[0xFF] = ImageChecksum(img);
    t.pager().eeprom = img.bytes;
    t.press(kKeyF4);
    EXPECT_EQ(readCapCode(t->working, 0, 0).address, 1999999u);
    EXPECT_NE(t.screenText().find("1999999"), std::string::npos) << t.screenText();
    EXPECT_EQ(t.rowText(1, 57, 23), "       Read code OK !!!");

    // Read again from the same state: the screen is the same, so nothing of the box is left.
    const std::string after = desktop(t->screen.text);
    t.press(kKeyF4);
    EXPECT_EQ(desktop(t->screen.text), after);
}

TEST(LinkHotKeys, F2WritesAndF3StepsTheCapCodeForTheNextPager) {
    PagerApp t;
    t.start();
    t.press(kKeyRight);  // the address of slot A1
    ASSERT_EQ(t->focus.field, 1);
    writeCapCodeAddress(t->working, 0, 0, 1234);
    t.press(kKeyF2);
    EXPECT_EQ(readCapCode(asImage(t.pager().eeprom), 0, 0).address, 1234u);
    EXPECT_EQ(readCapCode(t->working, 0, 0).address, 1234u);
    t.press(kKeyF3);
    // The pager holds 1234 and the working copy 1235: the write goes first and the step follows,
    // so the new number is ready for the next pager and not yet in this one.
    EXPECT_EQ(readCapCode(asImage(t.pager().eeprom), 0, 0).address, 1234u);
    EXPECT_EQ(readCapCode(t->working, 0, 0).address, 1235u);
    // The address stands right-aligned in seven columns after "ENB", hence three spaces before
    // 1235 and four before 501 in the next test.
    EXPECT_NE(t.screenText().find("ENB   1235"), std::string::npos) << t.screenText();
    EXPECT_EQ(t->focus.field, 1);
}

// Runs the failure once with C, which gives up, and once with R, which retries until the write
// succeeds. In both, the step to 501 waits for the box to close.
TEST(LinkHotKeys, F3StepsTheCapCodeOnlyOnceTheFailureBoxIsClosed) {
    for (char choice : {'C', 'R'}) {
        SCOPED_TRACE(choice);
        PagerApp t(PagerFault::noRetain);
        t.start();
        t.press(kKeyRight);
        writeCapCodeAddress(t->working, 0, 0, 500);
        t.press(kKeyF3);
        ASSERT_EQ(t->focus.handler, transferFailedHandler);
        // While the box is open these keys must neither edit the screen nor start another write,
        // so the address stays 500.
        t.press({kKeyIns, asciiKey('+'), kKeyF3});
        EXPECT_EQ(readCapCode(t->working, 0, 0).address, 500u);
        if (choice == 'R') {
            // The fault is still set, so this retry fails and the box stays. Only then is the
            // fault cleared, which lets the R below succeed.
            t.press(asciiKey('r'));  // fails again
            EXPECT_EQ(readCapCode(t->working, 0, 0).address, 500u);
            t.pager().setFault(PagerFault::none);
        }
        t.press(asciiKey(choice));
        EXPECT_NE(t->focus.handler, transferFailedHandler);
        EXPECT_EQ(readCapCode(t->working, 0, 0).address, 501u);
        EXPECT_NE(t.screenText().find("ENB    501"), std::string::npos) << t.screenText();
        // After the retry the pager holds 500, the number before the step. After a cancel it still
        // has its earlier address, 1234567.
        EXPECT_EQ(readCapCode(asImage(t.pager().eeprom), 0, 0).address, choice == 'R' ? 500u : 1234567u);
    }
}

TEST(LinkHotKeys, CancelledWriteLeavesTheScreenAsBefore) {
    PagerApp t(PagerFault::noAnswer);
    t.start();
    t.press({kKeyCtrlF7});
    const std::string before = desktop(t->screen.text);
    t.press(kKeyF2);
    ASSERT_EQ(t->focus.handler, transferFailedHandler);
    t.press(asciiKey('c'));
    // The desktop is as it was before F2, while the status area goes on showing the failure; that
    // is why the two are compared apart.
    EXPECT_EQ(desktop(t->screen.text), before);
    EXPECT_EQ(t.rowText(1, 57, 23), "Error!    Read-Start   ");
}

}  // namespace
