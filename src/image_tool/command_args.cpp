/*
 * Gathers repeated option values and writes a command's messages to the error stream, with error
 * and warning text passed through escapeControls first.
 */
#include "image_tool/command_args.h"

#include <streambuf>

#include "charset/control_escape.h"

namespace {

struct DropAll : std::streambuf {
    // Any result but eof counts as success, so the stream never fails; not_eof covers a c that is
    // eof itself.
    int overflow(int c) override { return c == traits_type::eof() ? traits_type::not_eof(c) : c; }
};

}  // namespace

std::vector<std::string> CommandArgs::valuesOf(Option o) const {
    std::vector<std::string> values;
    for (const auto& [option, value] : repeated)
        if (option == o) values.push_back(value);
    return values;
}

int fail(ToolContext& ctx, int code, const std::string& message) {
    ctx.err << "rv417k-image: " << escapeControls(message) << "\n";
    return code;
}

void warn(ToolContext& ctx, const std::string& message) {
    ctx.err << "rv417k-image: warning: " << escapeControls(message) << "\n";
}

std::ostream& say(ToolContext& ctx, Verbosity level) {
    static DropAll drop;
    static std::ostream nowhere(&drop);
    return ctx.verbosity >= level ? ctx.err : nowhere;
}
