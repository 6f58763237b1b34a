#pragma once
// The moment a save puts its file in place, held for a test: renameat and linkat as the saves
// call them (platform/file_replace.cpp). In the test program a hook runs just before either
// call; in a program this library is preloaded into, RV417K_STANDIN_PAUSE_AT_RENAME names a
// file that a rename creates before it waits there, until the program is killed.

#include <functional>

enum class SaveCall { link, rename };
/// Runs before the call with the folder and the name that will be replaced or made.
using SaveHook = std::function<void(SaveCall call, int folder, const char* name)>;
void setSaveHook(SaveHook hook);
