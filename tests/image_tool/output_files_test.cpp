// What the commands that write a file (-o) do with what already stands at the name.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "codeplug/default_image.h"
#include "image_tool/tool_commands.h"
#include "image_tool/tool_run.h"
#include "support/child_run.h"

namespace {

// The commands that write -o FILE, each with its arguments before -o.
std::vector<std::vector<std::string>> writingCommands(const ToolFolder& dir) {
    // Only arguments are built here: a.eeprom and a.txt must stand in the folder before export and
    // import run.
    return {{"export", dir.path("a.eeprom")}, {"import", dir.path("a.txt")}, {"new"}};
}

TEST(ImageToolOutput, RefusesAFolderFifoOrSocketWithExitTwoAndLeavesItAsItWas) {
    ToolFolder dir;
    dir.writeImage("a.eeprom", defaultImage());
    // The export makes the text that import reads in the loop below. A missing input would end
    // with a bad-file code too and hide what the target does.
    ASSERT_EQ(runTool({"export", dir.path("a.eeprom"), "-o", dir.path("a.txt")}).code, kExitOk);
    ASSERT_EQ(::mkdir(dir.path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr is zeroed and the copy leaves its last byte alone, so the path ends in a null byte. The
    // bind then creates the name in the folder.
    std::strncpy(addr.sun_path, dir.path("socket").c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    for (const auto& command : writingCommands(dir)) {
        for (const char* target : {"folder", "fifo", "socket"}) {
            SCOPED_TRACE(command[0] + " -o " + target);
            std::vector<std::string> args = command;
            // The refusal has to hold even with --force.
            args.insert(args.end(), {"-o", dir.path(target), "--force"});
            const ToolRun run = runTool(args);
            EXPECT_EQ(run.code, kExitBadFile);
            EXPECT_NE(run.err.find(dir.path(target) + ": is a "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(", not a file"), std::string::npos) << run.err;
        }
    }
    ::close(sock);
    // The full listing also shows that no temporary file stayed behind.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.eeprom", "a.txt", "fifo", "folder", "socket"}));
}

TEST(ImageToolOutput, WritesThroughASymbolicLinkAndTakesTheLongestName) {
    ToolFolder dir;
    dir.writeImage("target.eeprom", CodeplugImage{});
    // The link's text is relative, so it is resolved from the link's own folder and not from the
    // working directory.
    ASSERT_EQ(::symlink("target.eeprom", dir.path("link.eeprom").c_str()), 0);
    ASSERT_EQ(runTool({"new", "-o", dir.path("link.eeprom")}).code, kExitOk);
    EXPECT_EQ(dir.readImage("target.eeprom").bytes, defaultImage().bytes);
    // lstat looks at the link itself; stat would follow it and miss a link that had been replaced
    // by a plain file.
    struct stat st {};
    ASSERT_EQ(::lstat(dir.path("link.eeprom").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // ".eeprom" has 7 characters, so the name is exactly NAME_MAX long: 248 letters and the ending
    // where the limit is 255. A temporary name made by adding to it would be too long.
    const std::string longest = std::string(NAME_MAX - 7, 'n') + ".eeprom";
    const ToolRun run = runTool({"new", "-o", dir.path(longest)});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.eeprom", longest, "target.eeprom"}));
}

TEST(ImageToolOutput, AFileSizeLimitFailsTheExportWithItsReason) {
    ToolFolder dir;
    dir.writeImage("a.eeprom", defaultImage());
    // The limit is set in a child process so that it does not stay in force for the tests that run
    // after this one.
    const ChildOutcome outcome = runInChild([&dir] {
        // The text form is several kilobytes; the message on stderr fits under the limit.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kChildSkip);
        const ToolRun run = runToolBinary({"export", dir.path("a.eeprom"), "-o", dir.path("a.txt")});
        // SIGXFSZ ends a process by default, which would show here as a code above 128. The
        // bad-file code means the write failed with an error that the tool could report.
        EXPECT_EQ(run.code, kExitBadFile) << "128 + signal: " << run.code;
        EXPECT_NE(run.err.find("cannot write " + dir.path("a.txt") + ": File too large"), std::string::npos)
            << run.err;
    });
    EXPECT_EQ(outcome, ChildOutcome::passed);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.eeprom"}) << "a temporary file was left behind";
}

}  // namespace
