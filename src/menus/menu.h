#pragma once
// Opening and closing the pull-down menus of the menu bar.

#include "app/app.h"
#include "app/menu_state.h"

/// Opens a pull-down menu (MenuId) over the current screen and gives it the keyboard. The
/// caller has already hidden the help panel.
void openMenu(App& app, int menu);
/// Closes the open menu: puts back the cells under it and the title's colours, and gives
/// the keyboard back to the focused field of the current screen.
void closeMenu(App& app);
