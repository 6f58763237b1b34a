/*
 * Reads the whole list into memory under a size limit, has readRowList check it against the image,
 * and turns each fault into one printable message.
 */
#include "image_tool/row_list_file.h"

#include "charset/control_escape.h"
#include "image_tool/image_file.h"
#include "image_tool/sha256.h"

namespace {

// Far beyond any depot's list; a larger file is no list of pagers.
constexpr std::size_t kLimit = std::size_t{16} << 20;

}  // namespace

bool loadRowList(const std::string& path, const CodeplugImage& image, RowList* list,
                 std::vector<std::string>* messages, std::string* sha256) {
    std::string bytes, err;
    if (!loadFileBytes(path, kLimit, &bytes, &err)) {
        messages->push_back(escapeControls(err));
        return false;
    }
    // Exactly 16 MiB still passes; one byte more is refused.
    if (bytes.size() > kLimit) {
        messages->push_back(escapeControls(path) + ": larger than 16 MiB; not a list of pagers");
        return false;
    }
    std::vector<RowListError> errors;
    if (readRowList(bytes, image, list, &errors)) {
        // Hashes the very bytes that were parsed, so list and hash cannot come from two states of
        // the file.
        if (sha256) *sha256 = sha256Hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        return true;
    }
    for (const RowListError& e : errors) {
        std::string place = path + ":" + std::to_string(e.line);
        // Column 0 marks a fault of the whole line.
        if (e.column) place += ":" + std::to_string(e.column);
        messages->push_back(escapeControls(place + ": " + e.reason));
    }
    return false;
}
