#pragma once
// What the tool still says when a signal ends it: a series left at its prompt says where it
// stands, and a write whose read-back is cut short names the backup and logs the attempt.
// The texts are kept ready; the signal handler writes them after the clean-ups.

#include <string_view>

/// What the command says (a series: the pagers programmed and the next cap code); empty for
/// nothing. None of these is for use in a signal handler.
void setSignalWords(std::string_view text);
/// Said before the words: what the moment needs (the backup of a pager being read back).
void setSignalNote(std::string_view text);
/// A row appended to the log file `fd`; fd < 0 or an empty row for none.
void setSignalLogRow(int fd, std::string_view row);
