/*
 * Reads whole files into memory up to a size limit, and passes writes on to replaceFile. The
 * loaders share readAll, which counts a file longer than the limit as a success and stops reading
 * it early, so a caller learns of the excess from the size it gets. A loader fills its output only
 * once its checks have passed. The write functions differ in the rules they give replaceFile, and
 * put their own words before its reason when it fails.
 */
#include "image_tool/image_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/file_replace.h"
#include "platform/input_file.h"

namespace {

// Takes the reason from errno, so it must run before another call can change it.
std::string sysError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Why an input is not read.
std::string refusal(const std::string& path, const InputFile& in) {
    switch (in.kind) {
        case InputKind::missing:
        case InputKind::unopenable:
            // sysError reads errno, which may have changed since the open; the error kept in `in`
            // is put back for it.
            errno = in.error;
            return sysError("cannot open", path);
        case InputKind::folder:
            return path + " is a folder, not a file";
        default:
            return path + ": " + notAFileReason(in.kind);
    }
}

bool readAll(const std::string& path, std::vector<std::uint8_t>* data, std::size_t limit, std::string* err) {
    const InputFile in = openInputFile(path);
    if (in.kind != InputKind::plain) {
        *err = refusal(path, in);
        return false;
    }
    const int fd = in.fd;
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // The reason is put together before the close, because close may set errno itself.
        if (n < 0) {
            // A signal came before any data was read: nothing is lost, so the read is tried again.
            if (errno == EINTR) continue;
            *err = sysError("cannot read", path);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data->insert(data->end(), buf, buf + n);
        // Checked after a whole buffer is added, so `data` may pass the limit by up to 4096 bytes.
        // With a limit of 256, a regular file of 5000 bytes typically stops at 4096, which is
        // enough to see that it is too long.
        if (data->size() > limit) break;
    }
    ::close(fd);
    return true;
}

}  // namespace

bool loadImageFile(const std::string& path, CodeplugImage* image, std::string* err) {
    std::vector<std::uint8_t> data;
    if (!readAll(path, &data, kImageSize, err)) return false;
    if (data.size() != kImageSize) {
        *err = path + ": " + (data.size() > kImageSize ? "more than 256" : std::to_string(data.size())) +
               " bytes; an image file holds exactly 256";
        return false;
    }
    std::copy(data.begin(), data.end(), image->bytes.begin());
    return true;
}

bool loadTextFile(const std::string& path, std::string* text, std::string* err) {
    std::vector<std::uint8_t> data;
    // 1 << 20 is 1048576 bytes; a file of exactly that size is still taken.
    constexpr std::size_t kLimit = 1 << 20;
    if (!readAll(path, &data, kLimit, err)) return false;
    if (data.size() > kLimit) {
        *err = path + ": larger than 1 MiB; not a text form of an image";
        return false;
    }
    text->assign(data.begin(), data.end());
    return true;
}

// A file over the limit is no failure here: the caller must compare the size of `bytes` with
// `limit`.
bool loadFileBytes(const std::string& path, std::size_t limit, std::string* bytes, std::string* err) {
    std::vector<std::uint8_t> data;
    if (!readAll(path, &data, limit, err)) return false;
    bytes->assign(data.begin(), data.end());
    return true;
}

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, bool force,
                         std::string* err) {
    if (replaceFile(path, bytes, ReplaceRules{.force = force}, err) == ReplaceOutcome::done) return true;
    *err = "cannot write " + *err;
    return false;
}

bool createFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, bool* exists,
                          std::string* err) {
    // An existing file sets `*exists` and still returns false with a reason, so a caller can tell
    // it from other failures without reading the text.
    const ReplaceOutcome o = replaceFile(path, bytes, ReplaceRules{.mustBeNew = true}, err);
    *exists = o == ReplaceOutcome::exists;
    if (o == ReplaceOutcome::done) return true;
    *err = "cannot create " + *err;
    return false;
}

bool writeImageFile(const std::string& path, const CodeplugImage& image, bool force, std::string* err) {
    return writeFileAtomically(path, image.bytes, force, err);
}
