#pragma once
// The temporary files of saves under way that have a name in their folder, where a signal
// handler can find and remove them (signal_cleanup.h): fixed slots, since the handler may not
// allocate or lock.

/// Registers a name in a folder (a descriptor the caller keeps open until it forgets it);
/// false when every slot is taken, which only a signal would show.
bool rememberPendingTemporary(int folder, const char* name);
void forgetPendingTemporary(int folder, const char* name);
