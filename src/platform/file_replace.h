#pragma once
// Replacing a file so that a reader sees the old file or the whole new one, never a part:
// the new bytes go into a temporary file in the target's folder, are flushed, and the
// temporary file takes the target's name. Every file the programs write goes through here.
//
// What may stand at the name: nothing, or a plain file. A symbolic link is written through:
// the file it points to is replaced, beside itself (a link that points nowhere is itself
// replaced); the name is walked by name_walk.h, so another user's link in a shared folder is
// refused and nothing swapped in behind the check is followed. A folder, device node, FIFO or
// socket is refused, and so is a file without write permission unless the caller forces it, as
// cp would.
//
// The temporary file has no name while it is written (O_TMPFILE): a new file is linked straight
// to its name, and a replaced one gets a short name that cannot be guessed only just before the
// rename, so a killed run leaves at most that instant's file. Where the file system has no
// O_TMPFILE the temporary file is named from the start; either name is created with O_EXCL
// (a name planted in the folder is never written through) and removed by every failure and by
// a signal that ends the program.

#include <span>
#include <string>

struct ReplaceRules {
    bool force = false;      ///< replace a file without write permission
    bool mustBeNew = false;  ///< never replace anything: an existing name is refused
};

enum class ReplaceOutcome {
    done,
    notAFile,         ///< a folder, device node, FIFO or socket stands at the name
    writeProtected,   ///< a file without write permission, and no force
    exists,           ///< something stands at the name and the rules want a new file
    linkNotFollowed,  ///< another user's symbolic link in a shared folder stands on the way
    failed,           ///< a system call failed (no space, file too large, no permission ...)
};

/// A replacement under way: the temporary file, open for writing.
struct Replacement {
    int fd = -1;
    int folder = -1;        ///< the folder that holds the entry (O_PATH)
    std::string entry;      ///< the name in it that the new file takes (a symlink's target)
    std::string temporary;  ///< the temporary file's name in the folder, while it has one
    bool replaces = false;  ///< something stood at the entry when the replacement began
    std::string name;       ///< the name as the caller gave it, for messages
    ReplaceRules rules;
};

/// Checks what stands at `name` and opens the temporary file. On anything but `done` the
/// message names `name` ("NAME: reason") and nothing is left behind.
ReplaceOutcome beginReplacement(const std::string& name, ReplaceRules rules, Replacement* r,
                                std::string* err);
bool writeReplacement(Replacement& r, std::span<const std::uint8_t> bytes, std::string* err);
/// Flushes and closes the temporary file and puts it in place; on failure it is removed and
/// the old file stays as it was.
ReplaceOutcome commitReplacement(Replacement& r, std::string* err);
/// Closes and removes the temporary file.
void abandonReplacement(Replacement& r);

/// All of it for bytes in memory.
ReplaceOutcome replaceFile(const std::string& name, std::span<const std::uint8_t> bytes, ReplaceRules rules,
                           std::string* err);
