#include "image_tool/command_args.h"

#include <ostream>

int fail(ToolContext& ctx, int code, const std::string& message) {
    ctx.err << "rv417k-image: " << message << "\n";
    return code;
}
