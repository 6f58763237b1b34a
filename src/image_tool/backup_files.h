#pragma once
// The pager's image as it was before a write, kept in a file of its own: FILE.before-SERIAL.eeprom
// beside the image written (or in a folder of backups), -2, -3, ... when the name is taken. No
// backup is ever replaced; one that would be the same as the newest for that serial is not
// written again, and a backup written back to its pager makes no backup of a backup's name.

#include <cstdint>
#include <optional>
#include <string>

#include "codeplug/codeplug_image.h"

struct BackupPlace {
    /// The names start with this: the folder and the image file's name, without a backup's
    /// own ".before-SERIAL[-N].eeprom".
    std::string stem;
};

/// Where the backups of writes of `file` go: beside it, or in `folder` when given. The image
/// read from standard input ("-") is called "stdin".
BackupPlace backupPlace(const std::string& file, const std::optional<std::string>& folder);

/// The name of backup number n (1, 2, ...) for the serial number.
std::string backupName(const BackupPlace& place, std::uint32_t serial, int n);

/// Saves the image. *name is the file that holds it; *reused is set when that is the newest
/// backup for the serial, which already held the same bytes. False, with the reason.
bool saveBackup(const BackupPlace& place, const CodeplugImage& image, std::uint32_t serial, std::string* name,
                bool* reused, std::string* err);
