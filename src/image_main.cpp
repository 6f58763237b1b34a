// rv417k-image: code plug files, batch programming and port diagnosis from the command line.

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "image_tool/signal_epilogue.h"
#include "image_tool/tool_commands.h"

int main(int argc, char** argv) {
    // A signal that ends the tool removes the temporary file of a write under way, and says
    // what the command must still say; a write that meets a file-size limit fails with EFBIG.
    takeToolSignals();
    std::vector<std::string_view> args(argv + 1, argv + argc);
    ToolContext ctx{std::cout, std::cerr, std::cin};
    ctx.inputEchoes = ::isatty(STDIN_FILENO) == 1;
    ctx.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    const int code = runImageTool(args, ctx);
    std::cout.flush();
    std::cerr.flush();
    // A signal held while the pager was written ends the program now that the command has
    // said what it must: with the clean-ups, and with the status that signal gives.
    if (ctx.signal) std::raise(ctx.signal);
    return code;
}
