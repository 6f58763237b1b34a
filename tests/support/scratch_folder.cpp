/*
 * Makes a uniquely named folder under /tmp and takes it down again, with helpers that write, read
 * and list files. What the constructor stores drives the destructor: the new path to remove, and
 * the former directory to go back to, left empty when there was no move. Set-up and writing abort
 * the test program on failure, while reading and listing give an empty string.
 */
#include "support/scratch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// A test may take permissions away; they come back before the folder is removed.
int allowAll(const char* path, const struct stat* st, int type, FTW*) {
    // An unreadable directory arrives as FTW_DNR and is not entered in this walk; with its mode
    // back, the removing walk can enter it.
    if (type == FTW_D || type == FTW_DNR) chmod(path, 0700);
    (void)st;
    return 0;
}
int removeOne(const char* path, const struct stat*, int, FTW*) {
    remove(path);
    return 0;
}
}  // namespace

ScratchFolder::ScratchFolder(Place place) {
    char templ[] = "/tmp/rv417k-test-XXXXXX";
    if (!mkdtemp(templ)) std::abort();
    path_ = templ;
    if (place == Place::aside) return;
    former_ = currentDirectory();
    if (former_.empty() || chdir(path_.c_str()) != 0) std::abort();
}

ScratchFolder::~ScratchFolder() {
    if (!former_.empty() && chdir(former_.c_str()) != 0) std::abort();
    chmod(path_.c_str(), 0700);
    nftw(path_.c_str(), allowAll, 16, FTW_PHYS);
    // FTW_DEPTH hands over the contents before their directory, which remove() can delete only
    // once it is empty; FTW_PHYS keeps symbolic links from being followed out of the folder.
    nftw(path_.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

void ScratchFolder::writeFile(const std::string& name, std::string_view bytes) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    // An empty view may hold a null pointer, so fwrite is left out for it.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
}

std::string ScratchFolder::readFile(const std::string& name) {
    std::string bytes;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

void ScratchFolder::makeDirectory(const std::string& name) {
    if (mkdir(name.c_str(), 0755) != 0) std::abort();
}

std::string ScratchFolder::listNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

std::string ScratchFolder::currentDirectory() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return {};
    return buffer;
}
