// Every file rv417k-image reads or writes against everything that may stand at its name: each
// case runs in a child under a time limit, so a case that waits (on a FIFO without a writer)
// fails instead of hanging the tests.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "support/bounded_run.h"
#include "support/file_kinds.h"

namespace {

// Generous: an answer takes milliseconds, a wait takes forever.
constexpr double kSeconds = 30;

// The defaults describe a run that was cut off: not finished, and a code that stands for no exit.
struct Outcome {
    bool finished = false;
    int code = -1;
    std::string err;
};

// The tool run in a child, on the virtual clock of a simulated pager.
Outcome runBounded(LinkTool& tool, const std::vector<std::string>& args, const std::string& input = "") {
    // The run happens in the child, so its changes to the tool's members stay there. What comes
    // back is this one string, and whatever the run wrote to disk. The exit code goes first on a
    // line of its own, because the error text may have any number of lines.
    const std::optional<std::string> answer = runWithin(kSeconds, [&] {
        const ToolRun run = tool.run(args, input);
        return std::to_string(run.code) + "\n" + run.err;
    });
    // No answer within the limit leaves finished false, which the tests report as having waited.
    if (!answer) return {};
    // The first newline is the separator: "0\na\nb\n" gives code 0 and the error text "a\nb\n".
    const std::size_t line = answer->find('\n');
    return {.finished = true, .code = std::stoi(answer->substr(0, line)), .err = answer->substr(line + 1)};
}

// The line an input of that kind is refused with; empty for a plain file. A FIFO is pointed to
// standard input where "-" reads it.
std::string inputRefusal(FileKind kind, const std::string& name, bool dashReadsInput) {
    // Links are judged by what linkedKind() makes of them, so a link to a plain file is accepted
    // like the file itself.
    switch (linkedKind(kind)) {
        case FileKind::plain:
            return "";
        case FileKind::missing:
            return "cannot open " + name + ": No such file or directory";
        case FileKind::folder:
            return name + " is a folder, not a file";
        case FileKind::fifo:
            // The hint belongs to commands that take - as a file name. Of the uses tested below,
            // series alone does without it.
            return name + ": is a FIFO, not a file" +
                   (dashReadsInput ? "; give - to read standard input" : "");
        default:
            return name + ": " + notAFileText(kind);
    }
}

// What an output of that kind is refused with; empty where it is written: a plain file, a
// new one, or a link to nothing, which is itself replaced.
std::string outputRefusal(FileKind kind, const std::string& name) {
    const FileKind k = linkedKind(kind);
    if (k == FileKind::plain || k == FileKind::missing || k == FileKind::danglingLink) return "";
    // The decision rests on the resolved kind, but the message is built from the kind as planted.
    return "cannot write " + name + ": " + notAFileText(kind);
}

// Uses lstat, so a link is reported as a link and not as its target. The result holds the type
// bits alone, and is 0 when nothing stands at the name; a missing file that stays missing
// therefore compares equal too.
mode_t ownMode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// A use of a file: the arguments around its name, the standard input and the exit code when
// the file is fine.
struct FileUse {
    const char* label;
    // A function and not a fixed list, because the arguments contain paths in the tool's folder,
    // which are known once the fixture exists.
    std::function<std::vector<std::string>(const LinkTool&, const std::string&)> args;
    int codeWhenFine;
};

// The image the tests write and read: the pager holds it already, so a verify matches.
CodeplugImage goodImage() {
    return dealerImage();
}

// Made by running export on good.eeprom, so that file must have been written before this is
// called.
std::string goodText(const LinkTool& tool) {
    return runTool({"export", tool.dir.path("good.eeprom")}).out;
}

struct ToolFileKinds : ::testing::Test {
    LinkTool tool;
    void SetUp() override {
        // First in the order, as the text written next is exported from this file.
        tool.dir.writeImage("good.eeprom", goodImage());
        tool.dir.writeText("good.txt", goodText(tool));
        // Gives the simulated pager the same image, which is what lets verify succeed on a good
        // input.
        tool.putPager(goodImage());
    }
    // Import reads the exported text and the other commands read the raw image, so the content
    // planted has to fit the command.
    std::string contentOf(bool text) { return text ? goodText(tool) : tool.dir.readText("good.eeprom"); }
};

// Runs every command that reads a file against every kind of thing at the file's name. A plain
// file, directly or through a link, must be read with the expected exit code; the rest must be
// refused with the exact line for that kind and be left as they were.
TEST_F(ToolFileKinds, EveryInputIsReadOrRefusedWithItsKindAtOnce) {
    // Builds the argument function for commands with a single file: at({"set"},
    // {"display_mode=3"}) called with F gives set F display_mode=3. The inner lambda captures by
    // copy because before and after end when this one returns.
    const auto at = [](std::vector<std::string> before, std::vector<std::string> after = {}) {
        return [before, after](const LinkTool&, const std::string& file) {
            std::vector<std::string> args = before;
            args.push_back(file);
            args.insert(args.end(), after.begin(), after.end());
            return args;
        };
    };
    struct InputUse {
        FileUse use;
        bool text;
        bool dashReadsInput = true;
    };
    const InputUse uses[] = {
        {{"show FILE", at({"show"}), kExitOk}, false},
        {{"export FILE", at({"export"}), kExitOk}, false},
        {{"check FILE", at({"check"}), kExitOk}, false},
        {{"diff FILE B",
          [](const LinkTool& t, const std::string& f) {
              return std::vector<std::string>{"diff", f, t.dir.path("good.eeprom")};
          },
          kExitOk},
         false},
        {{"diff A FILE",
          [](const LinkTool& t, const std::string& f) {
              return std::vector<std::string>{"diff", t.dir.path("good.eeprom"), f};
          },
          kExitOk},
         false},
        {{"import TEXT",
          [](const LinkTool& t, const std::string& f) {
              return std::vector<std::string>{"import", f, "-o", t.dir.path("out.eeprom")};
          },
          kExitOk},
         true},
        {{"set FILE", at({"set"}, {"display_mode=3"}), kExitOk}, false},
        {{"write FILE", at({"write"}), kExitOk}, false},
        {{"verify FILE", at({"verify"}), kExitOk}, false},
        {{"series FILE", at({"series"}, {"--slot", "1:A1"}), kExitOk}, false, false},
    };
    for (const InputUse& u : uses) {
        for (const FileKindCase& k : fileKinds()) {
            SCOPED_TRACE(std::string(u.use.label) + " at " + k.label);
            // The two indices make the name unique, for instance input-1-2 for the second use and
            // third kind, so nothing planted or changed in one round is met in another. They come
            // from address differences, so both loop variables must stay references.
            const std::string name =
                plantFileKind(k.kind,
                              tool.dir.path(std::string("input-") + std::to_string(&u - uses) + "-" +
                                            std::to_string(&k - fileKinds().data())),
                              contentOf(u.text));
            // Taken after planting and before the run, to be compared once the command has
            // refused.
            const mode_t before = ownMode(name);
            const Outcome o = runBounded(tool, u.use.args(tool, name));
            ASSERT_TRUE(o.finished) << "waited on it";
            const std::string refusal = inputRefusal(k.kind, name, u.dashReadsInput);
            if (refusal.empty()) {
                EXPECT_EQ(o.code, u.use.codeWhenFine) << o.err;
                continue;
            }
            EXPECT_EQ(o.code, kExitBadFile);
            // The newline is part of the search, so the refusal must end there. Without it, a
            // series run that wrongly offered - for standard input would still match the shorter
            // text.
            EXPECT_NE(o.err.find(refusal + "\n"), std::string::npos) << o.err;
            EXPECT_EQ(ownMode(name), before) << "what stood at the name was changed";
        }
    }
}

// The counterpart for commands that write. An accepted output must end as a file with new content,
// and a refused one must keep its kind.
TEST_F(ToolFileKinds, EveryOutputIsWrittenOrRefusedWithItsKindAtOnce) {
    const FileUse uses[] = {
        {"export -o FILE",
         [](const LinkTool& t, const std::string& f) {
             return std::vector<std::string>{"export", t.dir.path("good.eeprom"), "-o", f};
         },
         kExitOk},
        {"import -o FILE",
         [](const LinkTool& t, const std::string& f) {
             return std::vector<std::string>{"import", t.dir.path("good.txt"), "-o", f};
         },
         kExitOk},
        {"new -o FILE",
         [](const LinkTool&, const std::string& f) {
             return std::vector<std::string>{"new", "-o", f};
         },
         kExitOk},
        {"read -o FILE",
         [](const LinkTool&, const std::string& f) {
             return std::vector<std::string>{"read", "-o", f};
         },
         kExitOk},
    };
    for (const FileUse& u : uses) {
        for (const FileKindCase& k : fileKinds()) {
            SCOPED_TRACE(std::string(u.label) + " at " + k.label);
            // Three bytes of old content, which the size check at the end relies on.
            const std::string name = plantFileKind(k.kind,
                                                   tool.dir.path("output-" + std::to_string(&u - uses) + "-" +
                                                                 std::to_string(&k - fileKinds().data())),
                                                   "old");
            const mode_t before = ownMode(name);
            const Outcome o = runBounded(tool, u.args(tool, name));
            ASSERT_TRUE(o.finished) << "waited on it";
            const std::string refusal = outputRefusal(k.kind, name);
            if (!refusal.empty()) {
                EXPECT_EQ(o.code, kExitBadFile);
                // Searched without a newline, unlike the input refusals, so more text may follow
                // it on the line.
                EXPECT_NE(o.err.find(refusal), std::string::npos) << o.err;
                EXPECT_EQ(ownMode(name), before) << "what stood at the name was changed";
                continue;
            }
            EXPECT_EQ(o.code, u.codeWhenFine) << o.err;
            // A link to a file is written through and stays; a link to nothing is replaced.
            EXPECT_EQ(ownMode(name), k.kind == FileKind::linkToPlain ? S_IFLNK : S_IFREG);
            struct stat st {};
            // stat and not lstat, so for a link that was written through the size is that of its
            // target.
            ASSERT_EQ(::stat(name.c_str(), &st), 0);
            EXPECT_GT(st.st_size, 3) << "the old bytes are still there";
        }
    }
}

// The write command saves the pager's image next to the input file before it overwrites the pager.
// This occupies the name it would choose and expects the backup under the next one, with the exit
// code still good and the occupant untouched.
TEST_F(ToolFileKinds, AnythingButAPlainFileAtABackupsNameIsPassedOverForTheNextName) {
    for (const FileKindCase& k : fileKinds()) {
        // The backup's name is dictated by the tool, so kinds that cannot be created at a chosen
        // path are left out.
        if (!plantableAtAnyName(k.kind)) continue;
        SCOPED_TRACE(k.label);
        // A tool of its own for each kind, as the backup left by one round would otherwise take a
        // name in the next.
        LinkTool t;
        t.dir.writeImage("good.eeprom", goodImage());
        // The pager holds an image other than the one being written, so the backup can be told
        // from the input file.
        t.putPager(factoryPager(123456));
        const std::string own = t.dir.path("good.eeprom");
        // The serial number 123456 appears in the name with seven digits, as 0123456.
        const std::string at = own + ".before-0123456.eeprom";
        plantFileKind(k.kind, at, "old");
        const mode_t before = ownMode(at);
        const Outcome o = runBounded(t, {"write", own});
        ASSERT_TRUE(o.finished) << "waited on it";
        EXPECT_EQ(o.code, kExitOk) << o.err;
        // The first name is expected just when it is free. Whatever else was planted there, a
        // plain file holding "old" included, moves the backup to the name with -2.
        const std::string kept = k.kind == FileKind::missing ? at : own + ".before-0123456-2.eeprom";
        EXPECT_NE(o.err.find("the pager's image before the write: " + kept), std::string::npos) << o.err;
        // readImage() takes a name within the folder, so the path before the last slash is cut
        // off.
        EXPECT_EQ(t.dir.readImage(kept.substr(kept.rfind('/') + 1)), factoryPager(123456));
        // With nothing planted the backup itself now stands at the name, so the type has changed
        // from 0 and the comparison would fail.
        if (k.kind != FileKind::missing) {
            EXPECT_EQ(ownMode(at), before) << "what stood at the name was changed";
        }
    }
}

// Here the file is the simulated pager's memory, named in RV417K_LPT1, and not an argument of the
// command. A plain file is used, a missing one is created, and anything else makes the port
// unusable.
TEST_F(ToolFileKinds, TheSimulatedPagersFileIsUsedCreatedOrRefusedWithItsKindAtOnce) {
    const CodeplugImage pager = factoryPager(123456);
    // The EEPROM file is the image's bytes as they are, so a plain file planted with them is a
    // pager with this serial number.
    const std::string bytes(pager.bytes.begin(), pager.bytes.end());
    for (const FileKindCase& k : fileKinds()) {
        SCOPED_TRACE(k.label);
        const std::string name = plantFileKind(
            k.kind, tool.dir.path("pager-" + std::to_string(&k - fileKinds().data()) + ".eeprom"), bytes);
        const mode_t before = ownMode(name);
        tool.vars["RV417K_LPT1"] = "sim:" + name;
        const Outcome o = runBounded(tool, {"read", "-o", tool.dir.path("read.eeprom")});
        ASSERT_TRUE(o.finished) << "waited on it";
        const FileKind kind = linkedKind(k.kind);
        if (kind == FileKind::plain || kind == FileKind::missing || kind == FileKind::danglingLink) {
            EXPECT_EQ(o.code, kExitOk) << o.err;
            // A link to a plain file stays a link. A new file and one that replaced a link to
            // nothing are both regular files.
            EXPECT_EQ(ownMode(name), k.kind == FileKind::linkToPlain ? S_IFLNK : S_IFREG);
            // An existing file must yield the image planted in it, while a newly created one
            // starts as factoryImage(). The two differ, so a pager file that was silently
            // recreated would be noticed.
            EXPECT_EQ(tool.dir.readImage("read.eeprom"), kind == FileKind::plain ? pager : factoryImage());
            continue;
        }
        // The file stands for the port, so a refusal counts as a port that cannot be had and not
        // as kExitBadFile.
        EXPECT_EQ(o.code, kExitNoPort) << o.err;
        EXPECT_NE(
            o.err.find(name + ": " + notAFileText(k.kind) + "; a pager EEPROM file must be a plain file"),
            std::string::npos)
            << o.err;
        EXPECT_EQ(ownMode(name), before) << "what stood at the name was changed";
    }
}

}  // namespace
