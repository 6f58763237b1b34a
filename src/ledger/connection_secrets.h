#pragma once
// The password a libpq connection string may carry, kept out of every message the tool shows:
// libpq's own messages quote pieces of a string it cannot read.

#include <string>
#include <string_view>
#include <vector>

/// The texts of a password in the connection string, as written and as read (a URI's
/// user:password@ and its query are percent-encoded, a quoted value has escapes); empty when it
/// holds none.
std::vector<std::string> passwordTexts(std::string_view conninfo);

/// Whether the string may hold a password: one found, or the word anywhere in it (a string
/// libpq cannot read may hold one that no rule finds).
bool mayHoldPassword(std::string_view conninfo);

/// The message with every password text replaced by "***", on one line (libpq ends its messages
/// with a newline and indents their second line).
std::string withoutSecrets(std::string_view message, const std::vector<std::string>& secrets);
