#pragma once
// The browser's list of directories and title files, and the 30 slots that show it.

#include <cstdint>

#include "app/app.h"

/// False for the codes a file name cannot hold: those below 0x22 (control codes, the
/// blank, "!") and * + , / : ; < = > ? |. Every other code, the double quote and all
/// codes from 0x80 included, is accepted.
bool isFileNameChar(std::uint8_t c);
/// Fills the entry list from the current directory (subdirectories, then *.TXT files, at
/// most 5461 search results in all), shows it from its first entry.
void listDirectory(App& app);
/// Writes the 30 slots from the top entry: characters only, the highlight stays.
void drawFileList(App& app);
