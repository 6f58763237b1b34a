// kill -9 at any moment of a save: the old file or the whole new one stays at the name, and at
// most one temporary file beside it, the one of the instant before the rename, itself whole;
// none at all when the save made a new file. The tool's `read -o` and `export -o` as the real
// binary, the screen program's title save in a child; each at random moments, and once held
// at that instant.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/file_browser.h"
#include "image_tool/link_tool.h"
#include "image_tool/tool_run.h"
#include "platform/posix_file_system.h"
#include "standin/save_pause.h"
#include "support/scratch_folder.h"
#include "support/test_app.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string textOf(const CodeplugImage& image) {
    return {image.bytes.begin(), image.bytes.end()};
}

bool isTemporary(const std::string& name) {
    return name.rfind(".rv417k-", 0) == 0;
}

// Where the file system has no O_TMPFILE a save's temporary file is named from the start, and
// kill -9 leaves it behind, as it must.
bool tmpfileAvailable(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

struct Expected {
    std::string name;            ///< the file the save writes
    std::string old, fresh;      ///< its contents before (empty: none) and after
    std::set<std::string> kept;  ///< other files of the folder, which the save leaves alone
};

/// The names of a folder after a killed save; the number of temporary files among them.
int expectOldOrNew(const std::vector<std::string>& names, const Expected& e,
                   const std::function<std::string(const std::string&)>& read) {
    int temporaries = 0;
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        if (e.kept.count(n)) continue;
        const std::string text = read(n);
        if (n == e.name) {
            EXPECT_TRUE(text == e.fresh || (!e.old.empty() && text == e.old)) << "a part of a file";
        } else if (isTemporary(n)) {
            ++temporaries;
            EXPECT_EQ(text, e.fresh) << "a temporary file with a name before it was whole";
        } else {
            ADD_FAILURE() << "left behind";
        }
    }
    EXPECT_LE(temporaries, e.old.empty() ? 0 : 1);
    return temporaries;
}

std::vector<std::string> standinEnvironment(const std::string& marker) {
    const std::string asan = RV417K_ASAN_RUNTIME;
    return {"LD_PRELOAD=" + (asan.empty() ? "" : asan + ":") + RV417K_STANDIN_LIBRARY,
            "RV417K_STANDIN_PAUSE_AT_RENAME=" + marker};
}

std::vector<std::string> namesHere() {
    std::vector<std::string> out;
    const std::string list = ScratchFolder::listNames();
    for (std::size_t i = 0; i < list.size();) {
        const std::size_t space = std::min(list.find(' ', i), list.size());
        out.push_back(list.substr(i, space - i));
        i = space + 1;
    }
    return out;
}

bool awaitFile(const std::string& path, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 200); ++i) {
        if (::access(path.c_str(), F_OK) == 0) return true;
        ::usleep(5000);
    }
    return false;
}

struct BinarySave {
    const char* label;
    std::vector<std::string> (*args)(const ToolFolder&);
    std::vector<std::string> env;  ///< besides the pause's
    Expected expected;
};

/// Runs the save to its end once, then kills it at random moments of that time and once held
/// just before its rename. `prepare` puts the old file (or none) in place for run `i`.
void killAtRandomMoments(const BinarySave& save, ToolFolder& dir, int runs,
                         const std::function<void(int)>& prepare) {
    if (!tmpfileAvailable(dir.path("")))
        GTEST_SKIP() << "no O_TMPFILE on the file system of " << dir.path("");
    prepare(0);
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(ToolProcess(save.args(dir), save.env).wait().code, 0);
    const auto whole = Clock::now() - start;
    std::random_device seed;
    const unsigned seedValue = seed();
    std::mt19937 random(seedValue);
    SCOPED_TRACE(std::string(save.label) + ", seed " + std::to_string(seedValue));
    const auto read = [&dir](const std::string& n) { return dir.readText(n); };
    for (int i = 0; i < runs; ++i) {
        prepare(i);
        Expected e = save.expected;
        if (i % 2) e.old.clear();
        // Half the runs anywhere, half in the last tenth, where the file is saved.
        const double from = i < runs / 2 ? 0.0 : 0.9;
        const auto at = std::chrono::duration_cast<std::chrono::microseconds>(
            whole * std::uniform_real_distribution<double>(from, 1.05)(random));
        SCOPED_TRACE("run " + std::to_string(i) + ", killed after " + std::to_string(at.count()) + " us");
        ToolProcess p(save.args(dir), save.env);
        std::this_thread::sleep_for(at);
        p.signal(SIGKILL);
        p.wait();
        expectOldOrNew(dir.names(), e, read);
    }
    // Held at the one instant the temporary file has a name.
    prepare(0);
    std::vector<std::string> env = save.env;
    for (const std::string& v : standinEnvironment(dir.path("at-rename"))) env.push_back(v);
    ToolProcess p(save.args(dir), env);
    ASSERT_TRUE(awaitFile(dir.path("at-rename"), 30)) << p.err();
    p.signal(SIGKILL);
    p.wait();
    Expected e = save.expected;
    e.kept.insert("at-rename");
    EXPECT_EQ(expectOldOrNew(dir.names(), e, read), 1);
    EXPECT_EQ(dir.readText(e.name), e.old) << "killed before the rename";
}

// Removes what a run left, then puts the old file there on even runs.
std::function<void(int)> preparer(ToolFolder& dir, const Expected& e) {
    return [&dir, e](int run) {
        for (const std::string& n : dir.names())
            if (!e.kept.count(n)) ::unlink(dir.path(n).c_str());
        if (run % 2 == 0) dir.writeText(e.name, e.old);
    };
}

TEST(RealTimeKilledSave, ReadToAFileLeavesTheOldOrTheNewFile) {
    ToolFolder dir;
    dir.writeImage("pager.eeprom", factoryImage());
    const BinarySave save{
        .label = "read -o",
        .args =
            [](const ToolFolder& d) {
                return std::vector<std::string>{"read", "-o", d.path("a.eeprom"), "/S3"};
            },
        .env = {"RV417K_LPT1=sim:" + dir.path("pager.eeprom")},
        .expected = {.name = "a.eeprom",
                     .old = textOf(dealerImage()),
                     .fresh = textOf(factoryImage()),
                     .kept = {"pager.eeprom"}},
    };
    killAtRandomMoments(save, dir, 8, preparer(dir, save.expected));
    EXPECT_EQ(dir.readImage("pager.eeprom"), factoryImage());
}

TEST(KilledSave, ExportToAFileLeavesTheOldOrTheNewFile) {
    ToolFolder dir;
    dir.writeImage("image.eeprom", dealerImage());
    ASSERT_EQ(runToolBinary({"export", dir.path("image.eeprom"), "-o", dir.path("reference.txt")}).code, 0);
    const BinarySave save{
        .label = "export -o",
        .args =
            [](const ToolFolder& d) {
                return std::vector<std::string>{"export", d.path("image.eeprom"), "-o", d.path("a.txt")};
            },
        .env = {},
        .expected = {.name = "a.txt",
                     .old = "an old text\n",
                     .fresh = dir.readText("reference.txt"),
                     .kept = {"image.eeprom", "reference.txt"}},
    };
    killAtRandomMoments(save, dir, 40, preparer(dir, save.expected));
}

// The screen program's save of the title file, over and over in a child until it is killed.
[[noreturn]] void saveTitlesForever() {
    TestApp t;
    t.start();
    PosixFileSystem files;
    t->platform.files = &files;
    for (std::uint8_t round = 0;; ++round) {
        for (int i = 0; i < kPowerOnTextLength; ++i)
            t->working[kOffPowerOnText + i] = static_cast<std::uint8_t>(round % 2 ? 'B' : 'A');
        openFileBrowser(*t, TitleFileAction::save);
        t.type("TITLE");
        t.press(kKeyEnter);
    }
}

pid_t startChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    return child;
}

void killChild(pid_t child) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(KilledSave, TitleSaveLeavesTheOldOrTheNewFile) {
    ScratchFolder folder;
    if (!tmpfileAvailable(folder.path()))
        GTEST_SKIP() << "no O_TMPFILE on the file system of " << folder.path();
    const std::string a = std::string(kPowerOnTextLength, 'A') + "\r\n\x1A";
    const std::string b = std::string(kPowerOnTextLength, 'B') + "\r\n\x1A";
    std::random_device seed;
    const unsigned seedValue = seed();
    std::mt19937 random(seedValue);
    SCOPED_TRACE("seed " + std::to_string(seedValue));
    for (int run = 0; run < 30; ++run) {
        const auto at = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40'000)(random));
        SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(at.count()) + " us");
        const pid_t child = startChild(saveTitlesForever);
        std::this_thread::sleep_for(at);
        killChild(child);
        // Either title may be the old one or the new: the child saves them in turn.
        int temporaries = 0;
        for (const std::string& n : namesHere()) {
            SCOPED_TRACE(n);
            const std::string text = ScratchFolder::readFile(n);
            EXPECT_TRUE(text == a || text == b) << "a part of a file";
            if (!isTemporary(n)) {
                EXPECT_EQ(n, "TITLE.TXT");
                continue;
            }
            ++temporaries;
            ::unlink(n.c_str());
        }
        EXPECT_LE(temporaries, 1);
    }
    // Held at the instant before the rename.
    ScratchFolder::writeFile("TITLE.TXT", "old");
    const pid_t child = startChild([] {
        setSaveHook([](SaveCall call, int, const char*) {
            if (call != SaveCall::rename) return;
            ScratchFolder::writeFile("at-rename", "");
            for (;;) ::pause();
        });
        saveTitlesForever();
    });
    EXPECT_TRUE(awaitFile("at-rename", 30));
    killChild(child);
    const std::vector<std::string> names = namesHere();
    EXPECT_EQ(ScratchFolder::readFile("TITLE.TXT"), "old");
    ASSERT_EQ(names.size(), 3u) << ScratchFolder::listNames();
    EXPECT_TRUE(isTemporary(names[0])) << names[0];
    EXPECT_EQ(ScratchFolder::readFile(names[0]), a);
}

}  // namespace
