#pragma once
// The tool's epilogue: what it still says and records when a signal ends it, written by the
// signal handler after the clean-ups. A series left at its prompt says where it stands; a write
// whose read-back is cut short names the backup and logs the attempt; under --json the command's
// object says how far it came. Its parts are kept ready here, since the handler may not build
// them.

#include <string_view>

/// What the tool's main does before anything else: SIGXFSZ set aside (a write meets EFBIG
/// instead), every other signal that ends the program taken for the clean-ups and this
/// epilogue, and no core file for an ending signal (platform/ending_signals.h).
void takeToolSignals();

/// Where the command stands (a series: the pagers programmed and the next cap code); empty for
/// nothing. None of these is for use in a signal handler.
void setEpilogueSummary(std::string_view text);
/// Said before the summary: what the moment needs (the backup of a pager being read back).
void setEpilogueNote(std::string_view text);
/// A row appended to the log file `fd`, first of all; fd < 0 or an empty row for none.
void setEpilogueLogRow(int fd, std::string_view row);
/// The --json object, on standard output after the rest: `beforeName`, the signal's name
/// ("SIGQUIT"), `beforeCode`, the exit status it gives (128 and its number), then `end`. An
/// empty `beforeName` for none.
void setEpilogueJson(std::string_view beforeName, std::string_view beforeCode, std::string_view end);
