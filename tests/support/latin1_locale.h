#pragma once
// A locale whose characters are not UTF-8, made for a test: en_US.ISO-8859-1, compiled by
// localedef into a folder of the test's own (the machine's locales stay as they are), to be
// used with LOCPATH set to that folder.

#include <string>

/// The locale's name after making it in `folder`; empty, with the reason in *why, where
/// localedef or the locale sources are missing.
std::string makeLatin1Locale(const std::string& folder, std::string* why);
