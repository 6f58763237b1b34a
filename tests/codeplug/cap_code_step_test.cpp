// A series steps its cap code as F3 does on the map screen: Insert on the address field.
#include "codeplug/cap_code_step.h"

#include <gtest/gtest.h>

#include "app/focus.h"
#include "keys/key_codes.h"
#include "screen/screen_layout.h"
#include "support/test_app.h"

namespace {

TEST(CapCodeStep, GivesTheAddressThatInsertGivesOnTheMapScreen) {
    static const std::uint32_t kAddresses[] = {0, 8, 99, 999'999, 1'999'999, 2'097'150, 2'097'151};
    for (int map = 0; map < 3; ++map)
        for (std::uint32_t address : kAddresses) {
            SCOPED_TRACE("Map" + std::to_string(map + 1) + ", " + std::to_string(address));
            TestApp t;
            t.start();
            t->working[capCodeOffset(map, 4) + 2] = 0x07;  // flag bits that must survive
            writeCapCodeAddress(t->working, map, 4, address);
            CodeplugImage stepped = t->working;
            t.press(screenLayout(mapScreen(map))->hotKey);
            moveFocusWithinRow(*t, 9);  // the address of slot A5
            t.press(kKeyIns);
            EXPECT_EQ(stepCapCode(stepped, map, 4), readCapCode(t->working, map, 4).address);
            EXPECT_EQ(stepped, t->working);
        }
}

}  // namespace
