/*
 * Keeps a pager's EEPROM as a raw file of 256 bytes. A load fills the caller's image from a file
 * of exactly that size or, when the name leads nowhere, takes the factory image and stores it
 * there at once. Failures return false with a message in err.
 */
#include "sim/pager_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_replace.h"
#include "platform/input_file.h"
#include "sim/factory_eeprom.h"

namespace {
bool fail(std::string* err, const std::string& what, const std::string& path, int e) {
    *err = what + " " + path + ": " + std::strerror(e);
    return false;
}

}  // namespace

bool loadPagerFile(const std::string& path, PagerEeprom* eeprom, std::string* err) {
    const InputFile in = openInputFile(path);
    // A link to nothing is a name to create, as it is for every file written.
    if (in.kind == InputKind::missing || in.kind == InputKind::danglingLink) {
        *eeprom = factoryEeprom();
        return storePagerFile(path, *eeprom, err);
    }
    if (in.kind == InputKind::unopenable) return fail(err, "cannot open", path, in.error);
    if (in.kind != InputKind::plain) {
        *err = path + ": " + notAFileReason(in.kind) + "; a pager EEPROM file must be a plain file";
        return false;
    }
    const int fd = in.fd;
    // Read into a local first, so that a failed read leaves the caller's image as it was.
    PagerEeprom data{};
    std::size_t got = 0;
    std::uint8_t extra = 0;
    bool ok = true;
    while (got < data.size()) {
        const ssize_t r = ::read(fd, data.data() + got, data.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            // Saved now, because close may change errno.
            const int e = errno;
            ::close(fd);
            return fail(err, "cannot read", path, e);
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    // One byte more is asked for: a file of 257 bytes gives 1 here instead of 0 and is refused.
    if (got != data.size() || ::read(fd, &extra, 1) != 0) ok = false;
    ::close(fd);
    if (!ok) {
        *err = path + ": a pager EEPROM file holds exactly 256 bytes";
        return false;
    }
    *eeprom = data;
    return true;
}

bool storePagerFile(const std::string& path, const PagerEeprom& eeprom, std::string* err) {
    if (replaceFile(path, eeprom, ReplaceRules{}, err) == ReplaceOutcome::done) return true;
    *err = "cannot store the pager's EEPROM: " + *err;
    return false;
}
