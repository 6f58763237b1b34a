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

TEST(CapCodeStep, ManyStepsAtOnceGiveWhatAsManyPressesGive) {
    struct Case {
        std::uint32_t address;
        std::uint64_t steps;
    };
    static const Case kCases[] = {
        {0, 0},         {0, 1},
        {8, 999},       {2'097'150, 1},
        {2'097'150, 2}, {2'097'000, 3000},
        {96'000, 2000}, {1'999'000, 100'000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.address) + " + " + std::to_string(c.steps));
        CodeplugImage image;
        writeCapCodeAddress(image, 0, 0, c.address);
        for (std::uint64_t i = 0; i < c.steps; ++i) stepCapCode(image, 0, 0);
        EXPECT_EQ(capCodeAfterSteps(c.address, c.steps), readCapCode(image, 0, 0).address);
    }
    // Past the range rule the addresses go round 0097152..2097151 and never below.
    EXPECT_EQ(capCodeAfterSteps(2'097'151, 2'000'000), 2'097'151u);
    EXPECT_EQ(capCodeAfterSteps(0, 2'097'152), 97'152u);
    EXPECT_EQ(capCodeAfterSteps(500'000, 4'000'000), 500'000u);
}

}  // namespace
