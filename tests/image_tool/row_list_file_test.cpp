/*
 * Exercises loadRowList in two ways: on the kinds of thing that can stand at a file's name, and on
 * faulty contents. The first test calls it through loadedWithin, which turns the outcome into one
 * string, so a timeout, a refusal and a row count are all told apart by the caller. The second
 * calls it directly and compares the joined messages whole, so an extra or missing message fails
 * as well.
 */
#include "image_tool/row_list_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "codeplug/default_image.h"
#include "support/bounded_run.h"
#include "support/file_kinds.h"
#include "support/scratch_folder.h"

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The loader in a child under a time limit: a wait on what stands at the name fails the test
// instead of hanging it. Its messages, or "read N rows".
std::optional<std::string> loadedWithin(const std::string& path) {
    // The list and messages live inside the callable, so the result comes back as text. An empty
    // optional means the time ran out, which the caller reports as a wait.
    return runWithin(30, [&] {
        RowList list;
        std::vector<std::string> messages;
        if (!loadRowList(path, defaultImage(), &list, &messages)) return joined(messages);
        return "read " + std::to_string(list.rows.size()) + " rows\n";
    });
}

TEST(RowListFile, ReadsAPlainFileAndRefusesAnythingElseAtOnce) {
    const ScratchFolder folder;
    for (const FileKindCase& k : fileKinds()) {
        SCOPED_TRACE(k.label);
        // The index is the distance of k from the start of the table, so k has to stay a
        // reference; a copy would give a meaningless number.
        const std::string name =
            plantFileKind(k.kind, folder.path("rows-" + std::to_string(&k - fileKinds().data()) + ".csv"),
                          "map1.a1.address\n0500001\n0500002\n");
        const std::optional<std::string> said = loadedWithin(name);
        ASSERT_TRUE(said.has_value()) << "waited on it";
        switch (linkedKind(k.kind)) {
            case FileKind::plain:
                // Three lines are planted, but the first is the header, so two rows count.
                EXPECT_EQ(*said, "read 2 rows\n");
                break;
            case FileKind::missing:
                EXPECT_EQ(*said, "cannot open " + name + ": No such file or directory\n");
                break;
            case FileKind::folder:
                EXPECT_EQ(*said, name + " is a folder, not a file\n");
                break;
            default:
                EXPECT_EQ(*said, name + ": " + notAFileText(k.kind) + "\n");
        }
    }
}

TEST(RowListFile, NamesTheFileLineAndColumnOfEachFaultWithControlBytesEscaped) {
    const ScratchFolder folder;
    static const struct {
        const char* label;
        std::string content;
        std::string said;
    } kCases[] = {
        {"a cell", "map1.a1.address,title.text\n0500001,x\nbad,y\n",
         "rows.csv:3:1: map1.a1.address: expected a number of one to seven digits\n"},
        {"a whole line", "map1.a1.address\n0500001,x\n", "rows.csv:2: 2 fields; the header names 1 column\n"},
        {"an escape byte in a column's name", "map1.a1.address,\x1b[2J\n",
         "rows.csv:1:2: no setting is called \"\\x1b[2J\"\n"},
        {"larger than a list of pagers", std::string((std::size_t{16} << 20) + 1, 'a'),
         "rows.csv: larger than 16 MiB; not a list of pagers\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // The file is written by its full path but loaded by its bare name, which keeps the folder
        // out of the expected text. That works only while the scratch folder is the working
        // directory.
        ScratchFolder::writeFile(folder.path("rows.csv"), c.content);
        RowList list;
        std::vector<std::string> messages;
        EXPECT_FALSE(loadRowList("rows.csv", defaultImage(), &list, &messages));
        EXPECT_EQ(joined(messages), c.said);
    }
}

}  // namespace
