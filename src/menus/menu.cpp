#include "menus/menu.h"

// Placeholder until the pull-down menus land: the key does nothing more.
void openMenu(App&, int) {}
