#pragma once
// rv417k-image: its commands run from the command line, their exit codes and what they are given.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

/// Exit codes of every sub-command.
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitBadFile = 2,     ///< unreadable, malformed, or failing the validity test or checksum
    kExitNoAnswer = 3,    ///< the pager did not answer, or the link failed
    kExitDiffers = 4,     ///< the read-back differs from what was written; `diff`: the images differ
    kExitNoPort = 5,      ///< the port is not there or may not be opened
    kExitIncomplete = 6,  ///< `series` ended before every pager asked for was programmed
    /// `read --allow-invalid`: the pager's image fails the validity test or the checksum, and was
    /// saved as it came (a pager that did not answer is kExitNoAnswer)
    kExitInvalidImage = 7,
    kExitLedger = 8,      ///< the ledger refused, or cannot be opened or reached
    kExitOtherPager = 9,  ///< `restore`: the pager on the cable has another serial number; nothing written
};

struct LinkEnvironment;

/// How much the commands say on the error stream: -q errors and warnings only, -v more.
enum class Verbosity : unsigned char { quiet, normal, verbose };

struct ToolContext {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    /// Ports and time of the link commands; null for the system's own.
    const LinkEnvironment* link = nullptr;
    /// The input is a terminal, which echoes what is typed at a prompt.
    bool inputEchoes = false;
    /// The error stream is a terminal: progress is one line rewritten in place.
    bool errIsTerminal = false;
    Verbosity verbosity = Verbosity::normal;
    /// Standard input holds the answers of a series: no file is read from it.
    bool inputHoldsAnswers = false;
    /// An ending signal (platform/ending_signals.h) that arrived while a write was held from it; once the
    /// command has said what it must, main ends the program with it. 0: none.
    int signal = 0;
};

/// Runs `rv417k-image ARGS...` (args without the program name); returns the exit code.
int runImageTool(std::span<const std::string_view> args, ToolContext& ctx);
