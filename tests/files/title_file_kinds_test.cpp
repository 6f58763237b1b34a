// The title file's load and save against everything that may stand at its name, each in a
// child under a time limit: none waits, and each that cannot be used shows the box.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "files/browser_test_app.h"
#include "files/title_file.h"
#include "support/bounded_run.h"
#include "support/file_kinds.h"

namespace {

constexpr double kSeconds = 30;
constexpr const char* kName = "KIND.TXT";

bool unworkableBoxShown(const BrowserTestApp& b) {
    return b.t.app->focus.handler == unworkableBoxKeys &&
           b.t.rowText(19, 22, 36) == cp437Text<36>("Warning: This file is unworkable.");
}

mode_t ownMode(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// What a load or save did: "box", or "done" with the title or the file as it is after it, and
// whether what stood at the name is still of its kind.
std::optional<std::string> tryTitleFile(FileKind kind, TitleFileAction action) {
    return runWithin(kSeconds, [kind, action] {
        BrowserTestApp b;
        plantFileKind(kind, kName, "Loaded title\r\n");
        const mode_t before = ownMode(kName);
        b.setTitle("old title here");
        b.typeName(action, "KIND");
        if (unworkableBoxShown(b)) return std::string(ownMode(kName) == before ? "box" : "box, name changed");
        if (!b.backAtFileMenu()) return std::string("neither the box nor back at the File menu");
        if (action == TitleFileAction::load) return "done: " + b.title();
        const std::string kept = ownMode(kName) == S_IFLNK ? "link to " : "";
        return "done: " + kept + ScratchFolder::readFile(kName);
    });
}

bool usable(FileKind kind, TitleFileAction action) {
    const FileKind k = linkedKind(kind);
    if (action == TitleFileAction::load) return k == FileKind::plain;
    return k == FileKind::plain || k == FileKind::missing || k == FileKind::danglingLink;
}

TEST(TitleFileKinds, LoadAndSaveUseAPlainFileAndShowTheBoxForAnythingElseAtOnce) {
    for (const TitleFileAction action : {TitleFileAction::load, TitleFileAction::save}) {
        for (const FileKindCase& k : fileKinds()) {
            if (!plantableAtAnyName(k.kind)) continue;
            SCOPED_TRACE(std::string(action == TitleFileAction::load ? "load of " : "save over ") + k.label);
            const std::optional<std::string> outcome = tryTitleFile(k.kind, action);
            ASSERT_TRUE(outcome) << "waited on it";
            if (!usable(k.kind, action)) {
                EXPECT_EQ(*outcome, "box");
                continue;
            }
            // A save writes through a link to a file and replaces a link to nothing.
            const std::string through = k.kind == FileKind::linkToPlain ? "link to " : "";
            EXPECT_EQ(*outcome, action == TitleFileAction::load
                                    ? "done: Loaded title  "
                                    : "done: " + through + "old title here\r\n\x1A");
        }
    }
}

}  // namespace
