// Any text as the text form of an image: either an image, whose own text gives it back, or
// errors, each with the number of a line of the text (one past the last for a missing
// setting) and the image untouched. `rv417k-image import` then writes the whole image or,
// with errors, nothing at all: no output file and no temporary file left behind.
//
// Input: the text.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "charset/control_escape.h"
#include "codeplug/default_image.h"
#include "fuzz_support.h"
#include "image_tool/tool_commands.h"
#include "settings/image_text.h"

namespace {

int lineCount(std::string_view text) {
    int lines = 0;
    for (std::size_t pos = 0; pos < text.size(); ++lines) {
        const std::size_t end = text.find('\n', pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

std::string readWhole(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command on the text in a file; checks what it leaves in the folder.
void checkImportCommand(std::string_view text, bool imported, const CodeplugImage& image,
                        const std::vector<ImportError>& errors) {
    const InScratchFolder inScratch;
    { std::ofstream("in.txt", std::ios::binary | std::ios::trunc).write(text.data(), std::ssize(text)); }
    std::ostringstream out, err;
    std::istringstream in;
    ToolContext ctx{.out = out, .err = err, .in = in};
    const std::string_view args[] = {"import", "in.txt", "-o", "out.img"};
    const int code = runImageTool(args, ctx);
    const std::vector<std::string> names = folderNames();
    if (imported) {
        FUZZ_CHECK(code == kExitOk, err.str());
        FUZZ_CHECK((names == std::vector<std::string>{"in.txt", "out.img"}),
                   "files left: " + std::to_string(names.size()));
        const std::string written = readWhole("out.img");
        FUZZ_CHECK(written == std::string(image.bytes.begin(), image.bytes.end()),
                   "out.img is not the image");
    } else {
        FUZZ_CHECK(code == kExitBadFile, err.str());
        FUZZ_CHECK(names == std::vector<std::string>{"in.txt"}, "a failed import left a file");
        // Each error on a line of its own, in line order, with the file's name and the line.
        std::string listed;
        for (const ImportError& e : errors)
            listed += "in.txt:" + std::to_string(e.line) + ": " + escapeControls(e.reason) + "\n";
        const std::string shown = err.str();
        FUZZ_CHECK(shown.starts_with(listed), "the errors are not shown with their lines");
        FUZZ_CHECK(!hasControls(shown), "a control byte of the text reached the error stream");
        FUZZ_CHECK(shown.ends_with(" not written\n"), shown.substr(listed.size()));
    }
    clearFolder();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The default image's text, with the lines of the import tests put in; and the lines alone.
    const std::string base = exportText(defaultImage());
    const auto replaced = [&](const std::string& name, const std::string& line) {
        const std::size_t start = base.find("\n" + name + " ") + 1;
        return base.substr(0, start) + line + base.substr(base.find('\n', start));
    };
    std::vector<std::string> seeds{base, ""};
    const std::pair<const char*, const char*> kLines[] = {
        {"map2.a3.address", "map2.a3.address = 1234567"},
        {"map3.a6.mode_d.message_type", "map3.a6.mode_d.message_type = 9.ASCII144"},
        {"rf.map1.frequency", "rf.map1.frequency = 519.4303 MHz"},
        {"rf.baud_rate", "rf.baud_rate = code 3"},
        {"operation.standby_delay", "operation.standby_delay = 7 second"},
        {"title.text", "title.text = \"\\xA1BC\" # \"quoted\""},
        {"title.text", "title.text = \"No. #1\"   # my title"},
        {"dealer_number", "dealer_number = \"ACME-01\""},
        {"rf.rf_enable_preactive_width", "rf.rf_enable_preactive_width = 17.578 ms"},
        {"checksum", "checksum = auto"},
        {"map1.a1.enable", "map1.a7.enable = ENB"},
        {"reserved.0xd3", "reserved.0xd3 = 00"},
        {"display_mode", "# display_mode removed"},
    };
    for (const auto& [name, line] : kLines) {
        seeds.push_back(replaced(name, line));
        seeds.push_back(std::string(line) + "\n");
    }
    seeds.push_back(base + "display_mode = 2\n");
    writeSeedsIfAsked(*argc, *argv, seeds);
    makeScratchFolder("image_text");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = asText({data, size});
    CodeplugImage image{};
    image.bytes.fill(0x5A);  // whatever it was: a failed import must leave it
    const CodeplugImage before = image;
    std::vector<ImportError> errors{{0, "from before"}};
    const bool imported = importText(text, &image, &errors);
    if (imported) {
        FUZZ_CHECK(errors.empty());
        CodeplugImage again = before;
        FUZZ_CHECK(importText(exportText(image), &again, &errors) && again == image,
                   "the image's own text does not give it back");
    } else {
        FUZZ_CHECK(image == before, "a failed import changed the image");
        FUZZ_CHECK(!errors.empty(), "no error listed");
        const int endLine = lineCount(text) + 1;
        int previous = 0;
        for (const ImportError& e : errors) {
            FUZZ_CHECK(e.line >= 1 && e.line <= endLine, "line " + std::to_string(e.line) + ": " + e.reason);
            FUZZ_CHECK(e.line >= previous, "errors not in line order");
            FUZZ_CHECK(!e.reason.empty());
            previous = e.line;
        }
    }
    checkImportCommand(text, imported, image, errors);
    return 0;
}
