#pragma once
// The folder a SQLite ledger lives in.

#include <string>

/// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);

/// Makes the folder and any missing folder above it, each 0700 (the books are the depot's
/// own); true when it is there.
bool makeLedgerFolder(const std::string& folder, std::string* err);
