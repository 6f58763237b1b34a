#pragma once
// Running rv417k-image in the test process or as its real binary, in a folder of its own.

#include <iosfwd>
#include <string>
#include <vector>

#include "codeplug/codeplug_image.h"
#include "support/scratch_folder.h"

/// A scratch folder made aside (the current directory stays), with the tool's files in it.
class ToolFolder {
  public:
    std::string path(const std::string& name) const { return folder_.path(name); }
    void writeImage(const std::string& name, const CodeplugImage& image) const;
    void writeText(const std::string& name, const std::string& text) const;
    bool exists(const std::string& name) const;
    CodeplugImage readImage(const std::string& name) const;
    std::string readText(const std::string& name) const;
    /// The names in the folder, sorted.
    std::vector<std::string> names() const;

  private:
    ScratchFolder folder_{ScratchFolder::Place::aside};
};

struct ToolRun {
    int code = -1;
    std::string out, err;
    int signal = 0;  ///< the signal the command would end the program with
};

struct LinkEnvironment;

/// runImageTool with the arguments, `input` as standard input and, for the link commands,
/// `link` for their ports and time (null: the system's own).
ToolRun runTool(const std::vector<std::string>& args, const std::string& input = "",
                const LinkEnvironment* link = nullptr);
/// As above, with standard input from a stream and the error stream taken for a terminal
/// when `errIsTerminal`.
ToolRun runTool(const std::vector<std::string>& args, std::istream& input, const LinkEnvironment* link,
                bool errIsTerminal = false);
/// The built binary, running: standard input a pipe that the test writes, output to files
/// that the test reads while it runs.
class ToolProcess {
  public:
    ToolProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    void input(const std::string& text);
    void closeInput();
    void signal(int sig);
    /// The error stream so far.
    std::string err() const;
    /// Waits until the error stream holds `text`, at most `seconds`; false when it never did.
    bool awaitErr(const std::string& text, double seconds);
    /// Waits for the end; the exit code, or 128 + the signal that ended it.
    ToolRun wait();

  private:
    ToolFolder io_;
    int pid_ = -1;
    int in_ = -1;
};

/// The built binary, with extra environment entries ("NAME=value") and `input` on stdin.
ToolRun runToolBinary(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                      const std::string& input = "");
