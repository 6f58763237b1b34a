#include "image_tool/backup_files.h"

#include <sys/stat.h>

#include <string_view>

#include "image_tool/image_file.h"
#include "settings/number_text.h"

namespace {

constexpr int kMostBackups = 1000;

// "X.before-0123456.eeprom" or "X.before-0123456-7.eeprom": X; anything else as it is.
std::string withoutBackupSuffix(std::string name) {
    constexpr std::string_view kBefore = ".before-", kEnd = ".eeprom";
    const std::size_t at = name.rfind(kBefore);
    if (at == std::string::npos || !std::string_view(name).ends_with(kEnd)) return name;
    // The lengths cannot wrap: ".before-" ends in a dash, which ".eeprom" does not contain, so the
    // two cannot overlap. For "X.before-0123456-7.eeprom" the tail is "0123456-7", which splits
    // into serial "0123456" and number "7".
    const std::string_view tail =
        std::string_view(name).substr(at + kBefore.size(), name.size() - at - kBefore.size() - kEnd.size());
    const auto digits = [](std::string_view s) {
        if (s.empty()) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return true;
    };
    const std::size_t dash = tail.find('-');
    const std::string_view serial = tail.substr(0, dash);
    if (serial.size() != 7 || !digits(serial)) return name;
    if (dash != std::string_view::npos && !digits(tail.substr(dash + 1))) return name;
    name.resize(at);
    return name;
}

bool exists(const std::string& path) {
    // lstat does not follow links, so a link that points nowhere still counts as a taken name.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

BackupPlace backupPlace(const std::string& file, const std::optional<std::string>& folder) {
    std::string name = file == "-" ? "stdin" : file;
    if (folder) {
        const std::size_t slash = name.rfind('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        std::string dir = *folder;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        // The root folder is left out here because the slash that follows already stands for it;
        // otherwise the name would start with "//".
        name = (dir == "/" ? "" : dir) + "/" + name;
    }
    return {withoutBackupSuffix(name)};
}

std::string backupName(const BackupPlace& place, std::uint32_t serial, int n) {
    std::string name = place.stem + ".before-" + sevenDigits(serial);
    if (n > 1) name.append("-").append(std::to_string(n));
    return name + ".eeprom";
}

bool saveBackup(const BackupPlace& place, const CodeplugImage& image, std::uint32_t serial, std::string* name,
                bool* reused, std::string* err) {
    *reused = false;
    // The scan goes on past gaps: with numbers 1 and 3 on disk, newest is 3 and the next backup is
    // 4, so the highest number stays the latest.
    int newest = 0;
    for (int n = 1; n <= kMostBackups; ++n)
        if (exists(backupName(place, serial, n))) newest = n;
    if (newest > 0) {
        // A newest backup that cannot be loaded counts as different, and a new file is written.
        CodeplugImage last;
        std::string ignored;
        if (loadImageFile(backupName(place, serial, newest), &last, &ignored) && last == image) {
            *name = backupName(place, serial, newest);
            *reused = true;
            return true;
        }
    }
    for (int n = newest + 1; n <= kMostBackups; ++n) {
        bool taken = false;
        if (createFileAtomically(backupName(place, serial, n), image.bytes, &taken, err)) {
            *name = backupName(place, serial, n);
            return true;
        }
        // Only a taken name leads on to the next number; other failures end the search with the
        // reason in *err.
        if (!taken) return false;
    }
    *err = "no free name for the pager's image in " + place.stem + ".before-" + sevenDigits(serial) + "*";
    return false;
}
