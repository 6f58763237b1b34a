#pragma once
// Saving and putting back the cells under the browser window and under the title files'
// message box.

#include "shell/app.h"

void saveBrowserArea(App& app);
void restoreBrowserArea(App& app);
void saveMessageBoxArea(App& app);
void restoreMessageBoxArea(App& app);
/// Attributes of n cells from a first cell: entry 18 when on, entry 17 when off.
void paintBar(App& app, Cell first, int cells, bool on);
