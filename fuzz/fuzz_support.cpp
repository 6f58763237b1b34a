/*
 * Gives the fuzz targets a temporary folder to work in, a way to write their seed inputs and one
 * way to report a failure. makeScratchFolder comes first: it opens the descriptors through which
 * InScratchFolder enters the folder and, on destruction, returns to the starting one. folderNames
 * and clearFolder act on whatever folder is current, so they belong inside an InScratchFolder's
 * lifetime.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
std::string gScratch;
int gScratchFd = -1, gStartFd = -1;
bool gInScratch = false;

void leaveScratch() {
    // Not fuzzFailure here: it calls this function first, and with gInScratch still set the two
    // would recurse without end.
    if (gInScratch && ::fchdir(gStartFd) != 0) std::abort();
    gInScratch = false;
}

void removeScratch() {
    if (gScratch.empty()) return;
    std::error_code ec;
    // The error_code overload doesn't throw on a failed removal, which matters in an exit handler.
    std::filesystem::remove_all(gScratch, ec);
}
}  // namespace

void writeSeedsIfAsked(int argc, char** argv, const std::vector<std::string>& seeds) {
    constexpr std::string_view kFlag = "--seeds=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with(kFlag)) continue;
        const std::filesystem::path dir(arg.substr(kFlag.size()));
        std::filesystem::create_directories(dir);
        for (std::size_t n = 0; n < seeds.size(); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "seed-%03zu", n);
            std::FILE* f = std::fopen((dir / name).c_str(), "wb");
            // An empty seed passes: fwrite returns 0, equal to its size, and leaves an empty file.
            if (!f || std::fwrite(seeds[n].data(), 1, seeds[n].size(), f) != seeds[n].size() ||
                std::fclose(f) != 0) {
                std::perror((dir / name).c_str());
                std::exit(1);
            }
        }
        std::printf("%zu seeds in %s\n", seeds.size(), dir.c_str());
        std::exit(0);
    }
}

void fuzzFailure(const char* what, const std::string& detail) {
    leaveScratch();  // libFuzzer writes the input where it was told, from where it started
    // abort() skips atexit handlers, so the folder has to be removed here.
    removeScratch();
    std::fprintf(stderr, "fuzz: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

void makeScratchFolder(const char* target) {
    // Memory rather than a disk where there is one: the targets create and flush files at
    // every run.
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    const char* base = tmp && *tmp ? tmp : ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string templ = std::string(base) + "/rv417k-fuzz-" + target + "-XXXXXX";
    // mkdtemp replaces the X's in place, so templ then holds the real path.
    if (!::mkdtemp(templ.data()) || (gScratchFd = ::open(templ.c_str(), O_RDONLY | O_DIRECTORY)) < 0 ||
        (gStartFd = ::open(".", O_RDONLY | O_DIRECTORY)) < 0) {
        std::perror(templ.c_str());
        std::exit(1);
    }
    gScratch = templ;
    std::atexit(removeScratch);
}

InScratchFolder::InScratchFolder() {
    if (gScratchFd < 0 || ::fchdir(gScratchFd) != 0) fuzzFailure("no scratch folder to work in");
    gInScratch = true;
}

InScratchFolder::~InScratchFolder() {
    leaveScratch();
}

std::vector<std::string> folderNames() {
    std::vector<std::string> names;
    DIR* d = ::opendir(".");
    if (!d) fuzzFailure("the scratch folder cannot be listed");
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
    // readdir gives no fixed order; sorting makes listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void clearFolder() {
    for (const std::string& n : folderNames()) ::unlink(n.c_str());
}
