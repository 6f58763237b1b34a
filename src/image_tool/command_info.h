#pragma once
// What a command of rv417k-image says of itself: its name, operands and options, its help and
// the function that runs it. Each command file defines its own entry beside its code; the tool's
// table (tool_commands.cpp) gathers them, and the command parser reads nothing else.

#include <cstdint>
#include <span>
#include <string_view>

#include "image_tool/command_args.h"

using OptionSet = std::uint32_t;
constexpr OptionSet bit(Option o) {
    return OptionSet{1} << static_cast<unsigned>(o);
}
template <typename... O>
constexpr OptionSet options(O... o) {
    return (bit(o) | ... | 0);
}

/// The options every command takes: -q and -v.
constexpr OptionSet kEvery = options(Option::quiet, Option::verbose);

struct CommandInfo;
/// Entries in the order the overview lists them.
using CommandTable = std::span<const CommandInfo* const>;

/// What a command takes: its operands, its options and which of them it needs.
struct CommandInfo {
    std::string_view name = {};
    std::string_view operands = {};        ///< "FILE", "A B"; empty for none
    std::string_view outputName = "FILE";  ///< what -o names: "FILE" or "TEXT"
    std::string_view summary = {};
    std::string_view help = {};
    std::string_view optionsHelp = {};  ///< a line or two for each option of its own
    int minFiles = 0, maxFiles = 0;     ///< how many operands; maxFiles -1: no limit
    OptionSet takes = 0;
    OptionSet needs = 0;
    /// Value options that may be given more than once, every value kept in order
    /// (CommandArgs::valuesOf). Any other option given twice counts as given last.
    OptionSet repeats = 0;
    bool port = false, speed = false;  ///< /Pn, /Sn
    /// A command of subcommands: the word after its name chooses one, which takes the rest of
    /// the arguments as its own (`run` then is null).
    CommandTable subcommands = {};
    int (*run)(const CommandArgs&, ToolContext&) = nullptr;
};
