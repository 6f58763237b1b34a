#include "shell/screen_switch.h"

// Placeholder until the screens land: nothing is painted, no handler is chosen.
void paintScreen(App&, std::uint8_t) {}

namespace {
void ignoreKey(App&, Key) {}
}  // namespace

void selectFieldHandler(App& app) {
    app.focus.handler = ignoreKey;
}
