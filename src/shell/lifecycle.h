#pragma once
// Start-up, the key loop and shutdown.

#include "app/app.h"
#include "link/link_switches.h"

/// Takes the switches, fills the working image, paints the desktop and focuses Map1 field 0.
/// The platform services must be set in `app.platform`.
void startUp(App& app, const LinkSwitches& switches);
/// The one loop of the program: presents the screen, waits for a key, ends on F10 (or when
/// the keyboard input ends), and hands every other key to the current FieldHandler.
void keyLoop(App& app);
/// Gives back what the run changed and corrects the time of day.
void shutDown(App& app);
