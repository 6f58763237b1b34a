#include "shell/focus.h"

// Placeholder until the focus tables land.
void showFocus(App&) {}
void clearFocus(App&) {}
void showHelpPanel(App&) {}
void hideHelpPanel(App&) {}
