// The screen program's simulated pager file (RV417K_LPTn=sim:FILE) against everything that may
// stand at its name, the real binary under a time limit: none waits; what is not a file ends the
// program at start-up with what it is, before the screen is taken.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/file_kinds.h"
#include "support/scratch_folder.h"

namespace {

TEST(ProgramPagerFile, EveryKindAtItsNameIsUsedCreatedOrRefusedAtOnce) {
    const ScratchFolder folder{ScratchFolder::Place::aside};
    const std::string image(256, '\x5A');
    for (const FileKindCase& k : fileKinds()) {
        SCOPED_TRACE(k.label);
        const std::string name =
            plantFileKind(k.kind, folder.path("pager-" + std::to_string(&k - fileKinds().data())), image);
        const std::string out = folder.path("out"), err = folder.path("err");
        // Killed at the limit: a wait shows as 128 + 9.
        const std::string command = "env TERM=xterm RV417K_LPT1=sim:'" + name + "' timeout -s KILL 60 '" +
                                    RV417K_BINARY "' >'" + out + "' 2>'" + err + "' </dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 128 + 9) << "waited on it";
        EXPECT_EQ(ScratchFolder::readFile(out), "");
        const std::string message = ScratchFolder::readFile(err);
        const std::string reason = notAFileText(k.kind);
        const FileKind kind = linkedKind(k.kind);
        if (kind == FileKind::plain || kind == FileKind::missing || kind == FileKind::danglingLink) {
            // Past the ports to the terminal, which standard input is not.
            EXPECT_EQ(message.find("RV417K_LPT1"), std::string::npos) << message;
            struct stat st {};
            ASSERT_EQ(::stat(name.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_size, 256);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(message, "rv417k: RV417K_LPT1: " + name + ": " + reason +
                               "; a pager EEPROM file must be a plain file\n");
    }
}

}  // namespace
