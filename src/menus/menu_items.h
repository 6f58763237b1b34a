#pragma once
// What Enter does on the items of the four pull-down menus, and the System menu's port rows.

#include "app/app.h"
#include "menus/bar_movement.h"

/// The action of the highlighted item of the open menu.
void chooseMenuItem(App& app, int menu);
/// Each port's address over the zeros of its row, "Set" on the port in use, absent LPT2
/// and LPT3 dimmed.
void showPortRows(App& app);
/// The addresses of LPT1..LPT3 from the table of ports.
PortAddresses portAddresses(const App& app);
