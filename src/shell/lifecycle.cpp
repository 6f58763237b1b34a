/*
 * Brings the program up, runs it key by key and silences the speaker and resets the tick count at
 * the end. startUp fills App in order: the routines before a screen is painted, the working image
 * before the frame drawn from it. From then on the focus handler held in App decides what a key
 * does, until F10 or the end of input.
 */
#include "shell/lifecycle.h"

#include <array>

#include "app/focus.h"
#include "app/screen_switch.h"
#include "codeplug/default_image.h"
#include "link/port_choice.h"
#include "platform/real_time_clock.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "screen/main_frame.h"
#include "shell/screen_table.h"
#include "shell/time_of_day.h"

namespace {
// Painted once at start-up, so that the windows stack with Map1 on top. The dealer and
// serial number window appears only when it is first opened.
constexpr std::array kStartUpPaintOrder{
    ScreenId::displayMode,  ScreenId::iconSetup,  ScreenId::operationSetup,
    ScreenId::powerOnTitle, ScreenId::rfReceiver, ScreenId::fourLine,
    ScreenId::map3,         ScreenId::map2,       ScreenId::map1};
}  // namespace

void startUp(App& app, const LinkSwitches& switches) {
    app.routines = shellRoutines();
    app.portIndex = switches.portIndex;
    app.speedIndex = switches.speedIndex;
    takePortAtStartUp(app);
    if (app.platform.terminal && !app.platform.terminal->monochrome()) app.screen.attributes.useColour();
    // A default image set beforehand is kept; only a null pointer gets the built-in one.
    if (!app.defaults) app.defaults = &defaultImage();
    copyDefaultImage(app.working, *app.defaults);
    paintMainFrame(app.screen, app.working);
    app.focus = FocusState{};
    for (ScreenId id : kStartUpPaintOrder) paintScreen(app, id);
    selectFieldHandler(app);
    showFocus(app);
}

void keyLoop(App& app) {
    for (;;) {
        // Presenting at the top shows the start-up screen before the first wait, and the result of
        // a key before the next.
        if (app.platform.terminal) app.platform.terminal->present(app.screen.text.bytes);
        Key key = 0;
        if (!app.platform.keys->waitKey(&key)) break;
        if (scanOf(key) == kScanF10) break;
        app.focus.handler(app, key);
    }
}

void shutDown(App& app) {
    if (app.platform.speaker) app.platform.speaker->toneOff();
    if (app.platform.rtc) app.platform.rtc->setTickCount(timeOfDayTicks(app.platform.rtc->read()));
}
