// A GPIO cable whose polarity is the wrong way round for ,active-low: the failed read says
// which way to set it, and doctor's test read finds it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "standin/port_standin.h"
#include "support/json_value.h"
#include "support/virtual_clock.h"

namespace {

constexpr const char* kChip = "/dev/rv417k-gpiochip0";
const std::string kCable = std::string("gpio:") + kChip + ":5:6";

/// rv417k-image in this process on a virtual clock, with LPT1 on the stand-in's GPIO chip.
struct GpioTool : LinkTool {
    ScopedStandin standin;

    GpioTool(bool cableInverts, bool activeLow, PagerFault fault = PagerFault::none)
        : standin(StandinConfig{
              .gpioChipPath = kChip, .pagerFault = fault, .cableInverts = cableInverts, .clock = &clock}) {
        // With activeLow the variable reads gpio:/dev/rv417k-gpiochip0:5:6,active-low.
        vars["RV417K_LPT1"] = kCable + (activeLow ? ",active-low" : "");
    }
};

const std::string kAdd =
    "; the IN line reads low at rest, where the pager's line rests high: the cable may invert the levels; "
    "add "
    ",active-low to RV417K_LPT1";
const std::string kDrop =
    "; the IN line reads low at rest, where the pager's line rests high: the cable may not invert the "
    "levels; drop ,active-low from RV417K_LPT1";

// A hint is expected just where inverts and activeLow differ and the pager has no fault; with the
// pager switched off the same mismatch gives none. The table copies kAdd and kDrop during
// start-up, so it must stay below them.
const struct Case {
    const char* label;
    bool inverts, activeLow;
    PagerFault fault;
    int code;
    std::string hint;  ///< what the failure message ends with; "" none
} kCases[] = {
    {"straight cable", false, false, PagerFault::none, kExitOk, ""},
    {"inverting cable given as such", true, true, PagerFault::none, kExitOk, ""},
    {"inverting cable without ,active-low", true, false, PagerFault::none, kExitNoAnswer, kAdd},
    {"straight cable with ,active-low", false, true, PagerFault::none, kExitNoAnswer, kDrop},
    {"pager switched off, straight", false, false, PagerFault::noAnswer, kExitNoAnswer, ""},
    {"pager switched off, inverting cable", true, true, PagerFault::noAnswer, kExitNoAnswer, ""},
    {"pager switched off, inverting cable without ,active-low", true, false, PagerFault::noAnswer,
     kExitNoAnswer, ""},
    {"pager switched off, straight cable with ,active-low", false, true, PagerFault::noAnswer, kExitNoAnswer,
     ""},
    {"pager that never answers Connect", false, false, PagerFault::noWake, kExitNoAnswer, ""},
};

TEST(GpioPolarity, AReadThatFailsEarlyWithTheLineAtTheWrongLevelNamesActiveLow) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        GpioTool t(c.inverts, c.activeLow, c.fault);
        const ToolRun r = t.run({"read", "-o", t.dir.path("a.eeprom"), "/S3"});
        EXPECT_EQ(r.code, c.code) << r.err;
        // The word after active-low is part of the search, so a message that merely quotes a port
        // ending in ,active-low does not count as a hint.
        const bool hinted = r.err.find("active-low to") != std::string::npos ||
                            r.err.find("active-low from") != std::string::npos;
        EXPECT_EQ(hinted, !c.hint.empty()) << r.err;
        if (!c.hint.empty()) {
            // The added line feed pins the hint to the end of its line.
            EXPECT_NE(r.err.find(c.hint + "\n"), std::string::npos) << r.err;
        }
        EXPECT_EQ(t.standin->report().lineRequests, t.standin->report().lineReleases);
    }
}

TEST(GpioPolarity, DoctorTestReadsTheGpioLinesAndFailsWhereTheReadWould) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        GpioTool t(c.inverts, c.activeLow, c.fault);
        const ToolRun text = t.run({"doctor"});
        const bool answered = c.code == kExitOk;
        EXPECT_EQ(text.code, answered ? kExitOk : kExitNoAnswer) << text.out;
        EXPECT_EQ(text.out.find("test read: the pager answered, serial number 0123456") != std::string::npos,
                  answered)
            << text.out;
        if (!answered) {
            EXPECT_NE(text.out.find("test read: read failed: "), std::string::npos) << text.out;
            EXPECT_NE(text.out.find(
                          "fix: see that the pager is switched on and wired to line 5 (to it) and line 6"),
                      std::string::npos)
                << text.out;
        }
        // The hint of the failed read, its lines as doctor lines up a finding's text.
        if (!c.hint.empty()) {
            // Only the part from "the cable" on is looked for, which leaves out the sentence about
            // the IN line before it.
            EXPECT_NE(text.out.find(c.hint.substr(c.hint.find("the cable"))), std::string::npos) << text.out;
        }

        const ToolRun json = t.run({"doctor", "--json"});
        JsonValue v;
        std::string why;
        ASSERT_TRUE(parseJson(json.out, &v, &why)) << why << json.out;
        EXPECT_EQ(json.code, text.code);
        const JsonValue& read = v["ports"][0]["test_read"];
        ASSERT_EQ(read.kind, JsonValue::Kind::object) << json.out;
        EXPECT_EQ(read["answered"].boolean, answered);
        t.standin->finish();
        EXPECT_EQ(t.standin->report().lineRequests, t.standin->report().lineReleases);
        EXPECT_TRUE(t.standin->report().problems.empty() || c.inverts != c.activeLow)
            << t.standin->report().text();
    }
}

}  // namespace
