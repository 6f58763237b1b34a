#pragma once
// The key strings of a terminfo entry, read without a screen, for the key decoder.

#include <string>
#include <vector>

#include "platform/key_decoder.h"

/// The strings the entry `term` gives for the capabilities of keyCapabilityNames(), read
/// through setupterm on `fd` (nothing is written to it). False when there is no such entry.
bool readEntryKeys(const std::string& term, int fd, std::vector<EntryKeyString>* keys);
