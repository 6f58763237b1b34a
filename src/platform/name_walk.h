#pragma once
// Walking a file name to the folder entry it stands for, one name at a time: each folder on
// the way is held open and the next name is looked up in it, so that a name swapped in behind
// the walk is never followed, and the caller works on the entry relative to the folder it
// holds (openat, renameat, linkat). Symbolic links are followed here, not by the kernel, and
// by the kernel's rule for links in shared folders whatever the machine's setting says: in a
// sticky, world-writable folder only a link of the user's own or of the folder's owner.

#include <sys/stat.h>

#include <string>

enum class WalkOutcome {
    done,
    linkNotFollowed,  ///< another user's link in a shared folder stands on the way
    failed,           ///< a folder on the way is missing or unreadable, a loop of links ...
};

struct WalkRules {
    /// A link at the end that points nowhere is the entry itself, not the name it points to.
    bool danglingLinkIsTheEntry = false;
    /// A link at the end is the entry itself, never followed (for a file that must be new).
    bool lastLinkIsTheEntry = false;
};

/// Where a name leads. The folder descriptor (O_PATH) belongs to the caller: closeWalkedName.
struct WalkedName {
    int folder = -1;
    std::string entry;
    bool exists = false;
    struct stat st {};  ///< the entry itself, when it exists
};

/// On anything but `done` the message names `name` ("NAME: reason"), errno says why (EACCES
/// for a link not followed) and nothing stays open.
WalkOutcome walkName(const std::string& name, WalkRules rules, WalkedName* out, std::string* err);
void closeWalkedName(WalkedName& walked);

/// Puts the folder's entries on the disk, after an entry was made or renamed in it; a folder
/// that cannot be synced changes nothing for the entry.
void syncFolder(int folder);

/// Opens `name` for reading and appending (O_RDWR | O_APPEND), made with mode 0644 less the
/// umask when it is missing, its folder then synced; the name walked as above. Only a plain
/// file is opened, never waited on: a FIFO, socket or device is refused. -1 with errno, and
/// with the message of a link not followed or of what stands there ("NAME is a FIFO, not a
/// file") in `refusal`.
int openForAppend(const std::string& name, bool* created, std::string* refusal);
