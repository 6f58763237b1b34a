#pragma once
// The focus highlight and the help panel of the focused field.

#include "shell/app.h"

void showFocus(App& app);
void clearFocus(App& app);
void showHelpPanel(App& app);
void hideHelpPanel(App& app);
