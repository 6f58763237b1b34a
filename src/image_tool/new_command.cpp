/*
 * Writes the bytes of the built-in default image to the file given with -o and turns a failed
 * write into the bad-file exit code.
 */
#include "image_tool/new_command.h"

#include "codeplug/default_image.h"
#include "image_tool/tool_files.h"

namespace {

int newCommand(const CommandArgs& args, ToolContext& ctx) {
    std::string err;
    // The dereference of args.output relies on Option::output standing in .needs of the table
    // entry below.
    if (!writeToolFile(ctx, *args.output, defaultImage().bytes, args.force, &err))
        return fail(ctx, kExitBadFile, err);
    return kExitOk;
}

}  // namespace

// The entry of the command, for the tool's table.
constexpr CommandInfo kNewCommand{
    .name = "new",
    .summary = "the built-in default image, as \"New Code plug\" gives it",
    .help =
        "Writes the built-in default image, the one that the programming program starts with and\n"
        "that \"New Code plug\" restores, to FILE (-o -: standard output).\n",
    .takes = kEvery | options(Option::output, Option::force),
    .needs = options(Option::output),
    .run = newCommand};
