#pragma once
// The pull-down menus.

#include "shell/app.h"

/// Opens a pull-down menu (0 File, 1 Options, 2 Program, 3 System) over the current screen;
/// the caller has hidden the help panel.
void openMenu(App& app, int menu);
