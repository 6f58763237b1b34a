/*
 * Looks up port addresses, keeps the chosen index and base together in App, and puts the data
 * register at its rest level when a port is chosen. The rest write claims the lines and releases
 * them at once, so choosing a port does not hold it; a failed claim leaves its reason in App.
 */
#include "link/port_choice.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/port_lines.h"
#include "platform/port_table.h"

std::uint16_t portAddress(const App& app, int index) {
    if (!app.platform.ports || index < 0 || index >= kPortCount) return 0;
    return app.platform.ports->address(index);
}

void takePortAtStartUp(App& app) {
    app.portBase = portAddress(app, app.portIndex);
    if (app.portBase == 0) {
        app.portIndex = 0;
        app.portBase = portAddress(app, 0);
    }
    writeRestLevel(app);
}

void useLinkPort(App& app, std::uint8_t index) {
    app.portIndex = index;
    app.portBase = portAddress(app, index);
    writeRestLevel(app);
}

void writeRestLevel(App& app) {
    if (app.portBase == 0 || !app.platform.ports) return;
    PortLines* lines = app.platform.ports->lines(app.portIndex);
    if (!lines) return;
    std::string err;
    if (!lines->claim(&err)) {
        keepPortError(app, "LPT" + std::to_string(app.portIndex + 1) + ": " + err);
        return;
    }
    lines->writeData(kDataRest);
    (void)lines->release(&err);
}

const char* linkPortError(const App& app) {
    return app.link.portError.data();
}

// One byte is kept back for the terminating zero, so longer text loses its end.
void keepPortError(App& app, std::string_view text) {
    auto& out = app.link.portError;
    const std::size_t n = std::min(text.size(), out.size() - 1);
    std::memcpy(out.data(), text.data(), n);
    out[n] = '\0';
}
