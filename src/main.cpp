// rv417k: the programming tool for the Brindlecot RV417K pager.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "app/app.h"
#include "charset/control_escape.h"
#include "link/link_switches.h"
#include "link/port_choice.h"
#include "platform/linux_real_time_clock.h"
#include "platform/linux_speaker.h"
#include "platform/monotonic_link_clock.h"
#include "platform/ncurses_terminal.h"
#include "platform/port_table.h"
#include "platform/posix_file_system.h"
#include "shell/command_line.h"
#include "shell/lifecycle.h"
#include "sim/simulated_port.h"

int main(int argc, char** argv) {
    // A title save that meets a file-size limit fails with EFBIG and the unworkable box,
    // instead of the signal ending the program with the screen taken.
    std::signal(SIGXFSZ, SIG_IGN);

    // The switches come first: a malformed command line touches nothing else.
    LinkSwitches switches;
    if (!parseLinkSwitches(commandTail(argc, argv), &switches)) {
        std::fputs(usageText().c_str(), stdout);
        return 1;
    }

    // What stands behind LPT1..LPT3; a bad variable ends the program before the screen is taken.
    MonotonicLinkClock linkClock;
    PortTable ports;
    if (std::string err; !buildSystemPortTable(&ports, &linkClock, &err)) {
        std::fprintf(stderr, "rv417k: %s\n", escapeControls(err).c_str());
        return 1;
    }

    NcursesTerminal terminal;
    if (std::string err; !terminal.open(&err)) {
        std::fprintf(stderr, "rv417k: %s\n", escapeControls(err).c_str());
        return 1;
    }

    // The one App of the program; on the heap, since it holds every buffer of the run.
    auto app = std::make_unique<App>();
    LinuxRealTimeClock rtc;
    PosixFileSystem files;
    app->platform.terminal = &terminal;
    app->platform.keys = &terminal;
    app->platform.rtc = &rtc;
    app->platform.files = &files;
    app->platform.clock = &linkClock;
    app->platform.ports = &ports;
    const std::unique_ptr<Speaker> speaker = openSpeaker(terminal);
    app->platform.speaker = speaker.get();

    startUp(*app, switches);
    keyLoop(*app);
    shutDown(*app);

    terminal.restore();
    // The reason the port last failed (a device that could not be opened or claimed, a
    // pager file that could not be stored): the status area had room for "Error!" only.
    if (const char* why = linkPortError(*app); why[0] != '\0')
        std::fprintf(stderr, "rv417k: %s\n", escapeControls(why).c_str());
    return 0;
}
