#pragma once
// The global hot keys: screen switches, the pull-down menus and the pager transfers.

#include "app/app.h"

/// Acts on a hot key (character code 0); every other key does nothing.
void globalKeys(App& app, Key key);
