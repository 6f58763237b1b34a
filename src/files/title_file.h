#pragma once
// The power-on title in a text file: 17 bytes, the 14 title characters, carriage return,
// line feed and the end-of-file mark 0x1A.

#include <cstdint>

#include "app/app.h"

/// Writes the working image's PowerOnText to the file and closes the browser; on failure
/// shows the unworkable box first. An existing file of that name is replaced.
void saveTitleFile(App& app, const char* name);
/// Takes the PowerOnText from the first 14 bytes of the file and closes the browser; on
/// failure shows the unworkable box first and leaves the title as it was.
void loadTitleFile(App& app, const char* name);
/// The characters a load takes into the title: 0x20..0x7D and 0xA1..0xFE.
bool takenByLoad(std::uint8_t c);

/// "Warning: This file is unworkable." over the browser; any key closes it and the browser.
void showUnworkableBox(App& app);
/// FieldHandler of the unworkable box.
void unworkableBoxKeys(App& app, Key key);
