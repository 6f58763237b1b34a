// Any file as a title file: the load takes the taken characters up to the first other one,
// blanks the rest of the title, changes nothing else; a file that cannot be opened or read, or
// is empty, shows the box and changes nothing. A save of what was loaded loads back the same.
//
// Input: the first byte says what fails (bit 0 the open, bit 1 the read, bit 2: the file
// comes in reads of one byte), the rest is the file.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "codeplug/default_image.h"
#include "files/file_browser.h"
#include "files/title_file.h"
#include "fuzz_support.h"
#include "platform/file_system.h"
#include "shell/screen_table.h"

namespace {

constexpr const char* kFileName = "TITLE.TXT";

// Files in memory, one folder, names matched without regard to case.
struct MemoryFileSystem : FileSystem {
    std::map<std::string, std::string> files;
    bool openFails = false, readFails = false, byteByByte = false;

    struct Open {
        std::string name, bytes;
        std::size_t at = 0;
        bool writing = false;
    };
    std::map<FileHandle, Open> open;
    FileHandle nextHandle = 3;
    std::vector<std::string> listing;
    std::size_t listed = 0;

    static std::string upper(std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    }
    bool report(FoundEntry* found) {
        if (listed >= listing.size()) return false;
        std::snprintf(found->name.data(), found->name.size(), "%s", listing[listed++].c_str());
        found->attributes = 0;
        return true;
    }
    bool findFirst(const char*, std::uint8_t, FoundEntry* found) override {
        listing.clear();
        for (const auto& f : files) listing.push_back(f.first);
        listed = 0;
        return report(found);
    }
    bool findNext(FoundEntry* found) override { return report(found); }
    bool changeDirectory(const char*, std::string*) override { return false; }
    bool openFile(const char* name, FileHandle* file, std::string*) override {
        if (openFails) return false;
        for (const auto& f : files) {
            if (upper(f.first) != upper(name)) continue;
            *file = nextHandle++;
            open[*file] = Open{.name = f.first, .bytes = f.second};
            return true;
        }
        return false;
    }
    bool readFile(FileHandle file, std::span<std::uint8_t> buffer, std::size_t* got, std::string*) override {
        FUZZ_CHECK(open.count(file) && !open[file].writing, "a read of a file not open for reading");
        if (readFails) return false;
        Open& f = open[file];
        *got = 0;
        // A read fills the buffer unless the file ends; in bytes or at once, it is the same.
        while (*got < buffer.size() && f.at < f.bytes.size()) {
            const std::size_t n = byteByByte ? 1 : std::min(buffer.size() - *got, f.bytes.size() - f.at);
            std::memcpy(buffer.data() + *got, f.bytes.data() + f.at, n);
            f.at += n;
            *got += n;
        }
        return true;
    }
    bool createFile(const char* name, FileHandle* file, std::string*) override {
        *file = nextHandle++;
        open[*file] = Open{.name = name, .writing = true};
        return true;
    }
    bool writeFile(FileHandle file, std::span<const std::uint8_t> bytes, std::string*) override {
        FUZZ_CHECK(open.count(file) && open[file].writing, "a write to a file not created");
        open[file].bytes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    }
    bool closeFile(FileHandle file, std::string*) override {
        FUZZ_CHECK(open.count(file), "a close of a file not open");
        if (open[file].writing) files[open[file].name] = open[file].bytes;
        open.erase(file);
        return true;
    }
    void discardFile(FileHandle file) override { open.erase(file); }
};

void fileMenuStandIn(App&, Key) {}

std::string title(const CodeplugImage& image) {
    return std::string(image.bytes.begin() + kOffPowerOnText,
                       image.bytes.begin() + kOffPowerOnText + kPowerOnTextLength);
}

// Loads the file through the browser, as the File menu does, dismissing the box if it comes.
// True when the box came; the screen must be as it was before the browser opened either way.
bool loadThroughBrowser(App& app, const char* name) {
    const auto before = app.screen.text.bytes;
    openFileBrowser(app, TitleFileAction::load);
    loadTitleFile(app, name);
    const bool box = app.focus.handler == unworkableBoxKeys;
    if (box) unworkableBoxKeys(app, 0x1071);
    FUZZ_CHECK(app.focus.handler == fileMenuStandIn && !app.browser.open, "the browser stayed open");
    FUZZ_CHECK(app.screen.text.bytes == before, "the screen is not as it was");
    return box;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    using namespace std::string_literals;
    // The files of the title file tests, with nothing failing, and a few with failures.
    std::vector<std::string> seeds;
    for (const std::string& file :
         {"HELLO\r\n"s, "HELLO\n"s, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"s, "Title x       \r\n\x1A"s, "AB~CD\r\n"s,
          "A\xA1\xFE\xA0Z"s, "AB\xFFZ"s, "XY\x1AZ"s, "ABC\x00more"s, "PK\x03\x04\x14\x00"s, "\r\nHELLO\r\n"s,
          "~HELLO"s, "\xFF\xFE"s,
          "\x7F"
          "ABC"s,
          ""s})
        seeds.push_back("\0"s + file);
    for (char flags : {'\1', '\2', '\4'}) seeds.push_back(std::string(1, flags) + "HELLO\r\n");
    writeSeedsIfAsked(*argc, *argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static App app;  // large: one for the whole run, set afresh for each input
    app = App{};
    app.routines = shellRoutines();
    MemoryFileSystem fs;
    app.platform.files = &fs;
    app.focus.handler = fileMenuStandIn;
    app.working = defaultImage();
    fs.openFails = data[0] & 1;
    fs.readFails = data[0] & 2;
    fs.byteByByte = data[0] & 4;
    const std::string file(asText({data + 1, size - 1}));
    fs.files[kFileName] = file;

    const CodeplugImage before = app.working;
    const bool box = loadThroughBrowser(app, "title.txt");
    CodeplugImage expected = before;
    const bool fails = fs.openFails || fs.readFails || file.empty();
    if (!fails) {
        std::size_t taken = 0;
        while (taken < file.size() && taken < kPowerOnTextLength &&
               takenByLoad(static_cast<std::uint8_t>(file[taken])))
            ++taken;
        if (taken > 0)
            for (std::size_t i = 0; i < kPowerOnTextLength; ++i)
                expected[kOffPowerOnText + static_cast<int>(i)] =
                    static_cast<std::uint8_t>(i < taken ? file[i] : ' ');
    }
    FUZZ_CHECK(box == fails, box ? "the box for a file that loads" : "no box for a file that fails");
    FUZZ_CHECK(app.working == expected,
               "title \"" + title(app.working) + "\", expected \"" + title(expected) + "\"");
    FUZZ_CHECK(fs.open.empty(), "a file left open");

    // What was loaded saves as 17 bytes and loads back as itself into another title.
    fs.openFails = fs.readFails = false;
    openFileBrowser(app, TitleFileAction::save);
    saveTitleFile(app, "COPY.TXT");
    FUZZ_CHECK(app.focus.handler == fileMenuStandIn, "the save failed");
    FUZZ_CHECK(fs.files["COPY.TXT"] == title(expected) + "\r\n\x1A",
               "saved as \"" + fs.files["COPY.TXT"] + "\"");
    for (int i = 0; i < kPowerOnTextLength; ++i) app.working[kOffPowerOnText + i] = 'x';
    FUZZ_CHECK(!loadThroughBrowser(app, "copy.txt") && app.working == expected,
               "the save does not load back");
    return 0;
}
