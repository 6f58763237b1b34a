#pragma once
// Reading the pager: the read box, the read protocol and the acceptance of its image.

#include <cstdint>
#include <span>

#include "app/app.h"

/// The read box over the screen for the length of readPager.
void readCommand(App& app);
/// One read link run. LinkState on entry: readBeforeWrite asks for a read before write,
/// anything else for a plain read; on exit readAccepted, readBeforeWriteAccepted or failed.
void readPager(App& app);
/// The status area's label of a read's stage from connect on, as the run shows it.
std::span<const std::uint8_t, 7> readStageLabel(LinkStage stage);
