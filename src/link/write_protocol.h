#pragma once
// Writing the pager: read before write, write, read back and compare, and the failure box
// with Cancel and Retry.

#include "app/app.h"

/// Runs the whole write command. On success the resume point runs at once; on failure
/// the failure box takes the keys and the resume point waits for Cancel or a later success.
void writeCommand(App& app, ResumePoint resume);
/// The FieldHandler of the failure box: C cancels, R retries, every other key is ignored.
void transferFailedHandler(App& app, Key key);
/// One write link run of the working image; LinkState stays idle on success, failed else.
void writePager(App& app);
