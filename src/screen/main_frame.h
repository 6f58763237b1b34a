#pragma once

#include "codeplug/codeplug_image.h"
#include "screen/screen.h"

/// Title line with SN and Dealer fields, menu bar, desktop and function-key bar.
void paintMainFrame(Screen& s, const CodeplugImage& image);
