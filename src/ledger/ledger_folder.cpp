/*
 * Finds the folder part of a path by its text alone, and uses that to make a folder from the top
 * down, one recursion for each missing level.
 */
#include "ledger/ledger_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool makeLedgerFolder(const std::string& folder, std::string* err) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        *err = folder + ": not a folder";
        return false;
    }
    if (errno != ENOENT) {
        *err = folder + ": " + std::strerror(errno);
        return false;
    }
    if (const std::string above = folderOf(folder); above != folder && !makeLedgerFolder(above, err))
        return false;
    // EEXIST counts as success: another process may have made the folder since the stat above.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *err = folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
