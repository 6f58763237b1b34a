#pragma once
// Text from outside (file names, arguments, lines of a file, variables) as a message may show it:
// a terminal that is sent a control byte acts on it, so such bytes are written out as escapes.

#include <string>
#include <string_view>

/// `text` with every control character escaped and everything else as it is: the C0 bytes but
/// line feed and tab, and DEL, as `\x1b`; the C1 characters U+0080..U+009F as `\u009b`; and every
/// byte that makes no UTF-8 character as `\xNN` (a lone 0x9B is a control on an 8-bit terminal).
/// The result holds no control character, so escaping it again leaves it as it is.
std::string escapeControls(std::string_view text);

/// Whether escapeControls would change `text`.
bool hasControls(std::string_view text);

/// `text` as one word of a shell command: itself when plain, in '...' when it holds no control
/// character, else as $'...' with the C-style escapes the shell turns back into the same bytes.
std::string shellQuoted(std::string_view text);
