/*
 * Runs the image tool for tests, either inside the test process with string streams or as the
 * built binary with its streams redirected. Both kinds return a ToolRun with the exit code and the
 * two outputs. The binary is started with posix_spawn and writes to files in a scratch folder,
 * which the test reads back; ToolProcess keeps it running between calls, while runToolBinary waits
 * for its end at once. A global test environment sets HOME and the data folder before the first
 * test, and started programs inherit them through environ.
 */
#include "image_tool/tool_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "image_tool/tool_commands.h"
#include "support/scratch_folder.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// No test keeps books in its user's ledger: each test process, and every tool it runs, has a
// scratch folder of its own as HOME and XDG_DATA_HOME, where the default ledger then lies, and
// no RV417K_LEDGER. A test that wants a ledger elsewhere names it itself.
class PrivateBooks : public ::testing::Environment {
  public:
    void SetUp() override {
        // Made here and not in a constructor, since the object itself is built before main.
        folder_ = std::make_unique<ScratchFolder>(ScratchFolder::Place::aside);
        ::setenv("HOME", folder_->path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", folder_->path("data").c_str(), 1);
        ::unsetenv("RV417K_LEDGER");
    }
    void TearDown() override { folder_.reset(); }

  private:
    std::unique_ptr<ScratchFolder> folder_;
};

// The initialiser registers the environment before main runs. GoogleTest then owns the object and
// deletes it, so nothing here may; the pointer itself is not read again.
[[maybe_unused]] ::testing::Environment* const kPrivateBooks =
    ::testing::AddGlobalTestEnvironment(new PrivateBooks);

}  // namespace

// Writes the bare bytes, with no header. The stream is a temporary, so the file is flushed and
// closed when the statement ends and a tool started next sees all of it.
void ToolFolder::writeImage(const std::string& name, const CodeplugImage& image) const {
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.bytes.data()), kImageSize);
}

void ToolFolder::writeText(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
}

bool ToolFolder::exists(const std::string& name) const {
    return std::filesystem::exists(path(name));
}

// The file must hold at least kImageSize bytes; what follows them is not looked at.
CodeplugImage ToolFolder::readImage(const std::string& name) const {
    CodeplugImage image;
    std::ifstream(path(name), std::ios::binary).read(reinterpret_cast<char*>(image.bytes.data()), kImageSize);
    return image;
}

// Reads through the stream buffer, which keeps white space and line ends as they are. A file that
// does not exist gives an empty string.
std::string ToolFolder::readText(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ToolFolder::names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder_.path()))
        out.push_back(e.path().filename().string());
    // The order in which a directory is listed is unspecified, so tests can compare the list only
    // once it is sorted. Files inside subfolders are not listed.
    std::sort(out.begin(), out.end());
    return out;
}

ToolRun runTool(const std::vector<std::string>& args, const std::string& input, const LinkEnvironment* link) {
    std::istringstream in(input);
    return runTool(args, in, link);
}

ToolRun runTool(const std::vector<std::string>& args, std::istream& input, const LinkEnvironment* link,
                bool errIsTerminal) {
    std::ostringstream out, err;
    ToolContext ctx{out, err, input, link};
    ctx.errIsTerminal = errIsTerminal;
    // The views point into args, which outlives the call.
    std::vector<std::string_view> views(args.begin(), args.end());
    ToolRun run;
    run.code = runImageTool(views, ctx);
    run.out = out.str();
    run.err = err.str();
    // The signal is handed to the test as a number and not raised here, which would end the test
    // process.
    run.signal = ctx.signal;
    return run;
}

namespace {

// Takes over the descriptor and closes it. A failed open passes -1, on which read fails at once,
// so the result is empty.
std::string drain(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

namespace {

std::vector<std::string> environmentWith(const std::vector<std::string>& env) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 10) != "RV417K_LPT") envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    return envStrings;
}

// The strings as execve takes them: their characters, then a null pointer.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    // The pointers lead into the strings themselves, so the vector must stay alive and unchanged
    // until the program has been started.
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> argStrings{RV417K_IMAGE_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv = pointersTo(argStrings);
    std::vector<std::string> envStrings = environmentWith(env);
    std::vector<char*> envp = pointersTo(envStrings);
    int pipeFds[2];
    // Not inherited by the other children a test starts, which would hold the input open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made as descriptor 0 does not inherit close-on-exec, so it stays open in the
    // program while the original pair is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, io_.path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, io_.path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    // When the start fails, pid_ stays -1, and signal, wait and the destructor then leave the
    // process calls out.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    // With the reading end closed on this side, a write after the program has ended fails instead
    // of filling the pipe.
    in_ = pipeFds[1];
}

ToolProcess::~ToolProcess() {
    if (in_ >= 0) ::close(in_);
    // Reached with a live pid when a test ends without wait, for example at a failed ASSERT.
    // SIGKILL cannot be caught, so the waitpid that follows returns, and it clears the ended
    // process away.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void ToolProcess::input(const std::string& text) {
    // A program that has ended takes no more input; that must not end the test with SIGPIPE.
    const auto former = std::signal(SIGPIPE, SIG_IGN);
    // With SIGPIPE ignored, writing to an ended program returns -1, and the input is then closed
    // for good.
    if (in_ >= 0 && ::write(in_, text.data(), text.size()) < 0) closeInput();
    std::signal(SIGPIPE, former);
}

void ToolProcess::closeInput() {
    if (in_ >= 0) ::close(in_);
    // Makes a second call harmless: the number may by then belong to another open file.
    in_ = -1;
}

void ToolProcess::signal(int sig) {
    // The test matters: kill with -1 would signal every process that the user may signal.
    if (pid_ > 0) ::kill(pid_, sig);
}

std::string ToolProcess::err() const {
    return io_.readText("err");
}

bool ToolProcess::awaitErr(const std::string& text, double seconds) {
    // Looks every 5 ms, 200 times a second: 2 seconds give 400 rounds. The time spent reading the
    // file comes on top.
    for (int i = 0; i < static_cast<int>(seconds * 200); ++i) {
        if (err().find(text) != std::string::npos) return true;
        ::usleep(5000);
    }
    return false;
}

ToolRun ToolProcess::wait() {
    // Must come before waitpid, or a program that reads its input to the end would wait for the
    // test while the test waits for it.
    closeInput();
    ToolRun run;
    int status = 0;
    // The code stays -1 if the program was not started. An end by SIGINT, signal 2, gives 130, as
    // in a shell.
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_)
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Once waited for, the number may be given to another process, so signal and the destructor
    // must not use it.
    pid_ = -1;
    run.out = io_.readText("out");
    run.err = io_.readText("err");
    return run;
}

ToolRun runToolBinary(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& input) {
    // Output goes to files, so that neither pipe can fill while the other is read.
    ToolFolder io;
    // Closed at the end of the statement, so the whole input is on disk before the program opens
    // it.
    std::ofstream(io.path("in"), std::ios::binary) << input;
    std::vector<std::string> argStrings{RV417K_IMAGE_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv = pointersTo(argStrings);
    std::vector<std::string> envStrings = environmentWith(env);
    std::vector<char*> envp = pointersTo(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, io.path("in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, io.path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, io.path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ToolRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Opened after waitpid, when the program has written all of its output.
    run.out = drain(::open(io.path("out").c_str(), O_RDONLY));
    run.err = drain(::open(io.path("err").c_str(), O_RDONLY));
    return run;
}
