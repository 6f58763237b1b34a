/*
 * Loads and writes the files of the commands, sending "-" to the streams of the ToolContext and
 * other paths to the file functions. Both loaders share readInput, which stops soon after its
 * limit, and then judge the size themselves. Failures come back as false with a message in err.
 */
#include "image_tool/tool_files.h"

#include <sys/stat.h>

#include <istream>
#include <iterator>
#include <ostream>

#include "charset/control_escape.h"
#include "image_tool/image_file.h"

namespace {

constexpr std::size_t kTextLimit = 1 << 20;

// Reads blocks until the input ends or the data has passed the limit, so up to one block more than
// the limit may be held. A size above the limit is how the callers know that the input was too
// long.
bool readInput(ToolContext& ctx, std::string* data, std::size_t limit, std::string* err) {
    data->clear();
    char buf[4096];
    while (data->size() <= limit && ctx.in.read(buf, sizeof buf).gcount() > 0)
        data->append(buf, static_cast<std::size_t>(ctx.in.gcount()));
    // The end of input sets the eof and fail bits too, so only the bad bit counts as an error.
    if (ctx.in.bad()) {
        *err = "cannot read standard input";
        return false;
    }
    return true;
}

// A FIFO, a pipe's name, is pointed to standard input, which reads the pipe without waiting
// for a writer that may never come.
bool pointPipesAtStandardInput(const ToolContext& ctx, const std::string& path, std::string* err) {
    struct stat st {};
    if (!ctx.inputHoldsAnswers && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
        *err += "; give - to read standard input";
    // False in every case, so that the loaders can chain this after a failed load with || and
    // still fail.
    return false;
}

}  // namespace

std::string inputName(const std::string& path) {
    return path == "-" ? "standard input" : escapeControls(path);
}

std::string outputName(const std::string& path) {
    return path == "-" ? "standard output" : escapeControls(path);
}

bool loadToolImage(ToolContext& ctx, const std::string& path, CodeplugImage* image, std::string* err) {
    if (path != "-") return loadImageFile(path, image, err) || pointPipesAtStandardInput(ctx, path, err);
    std::string data;
    if (!readInput(ctx, &data, kImageSize, err)) return false;
    // Reading stopped early if there was too much, so the true size is unknown and the message
    // says only "more than 256".
    if (data.size() != kImageSize) {
        *err =
            "standard input: " + (data.size() > kImageSize ? "more than 256" : std::to_string(data.size())) +
            " bytes; an image file holds exactly 256";
        return false;
    }
    std::copy(data.begin(), data.end(), image->bytes.begin());
    return true;
}

bool loadToolText(ToolContext& ctx, const std::string& path, std::string* text, std::string* err) {
    if (path != "-") return loadTextFile(path, text, err) || pointPipesAtStandardInput(ctx, path, err);
    if (!readInput(ctx, text, kTextLimit, err)) return false;
    if (text->size() > kTextLimit) {
        *err = "standard input: larger than 1 MiB; not a text form of an image";
        return false;
    }
    return true;
}

// For standard output, force has no effect.
bool writeToolFile(ToolContext& ctx, const std::string& path, std::span<const std::uint8_t> bytes, bool force,
                   std::string* err) {
    if (path != "-") return writeFileAtomically(path, bytes, force, err);
    ctx.out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the test, since a buffered write may fail only here.
    ctx.out.flush();
    if (!ctx.out) {
        *err = "cannot write standard output";
        return false;
    }
    return true;
}
