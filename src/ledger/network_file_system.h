#pragma once
// Whether a folder lies on a network file system, where SQLite's file locks do not hold
// between PCs (and often not even on one).

#include <string>

/// The name of the network file system of this statfs f_type (NFS, CIFS, SMB); empty for a
/// local one.
std::string networkFileSystemName(long fsType);

/// The network file system the folder lies on; empty for a local one or when it cannot be told.
std::string networkFileSystemOf(const std::string& folder);
