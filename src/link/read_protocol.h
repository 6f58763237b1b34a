#pragma once
// Reading the pager: the read box, the read protocol and the acceptance of its image.

#include "app/app.h"

/// The read box over the screen for the length of readPager.
void readCommand(App& app);
/// One read link run. LinkState on entry: readBeforeWrite asks for a read before write,
/// anything else for a plain read; on exit readAccepted, readBeforeWriteAccepted or failed.
void readPager(App& app);
