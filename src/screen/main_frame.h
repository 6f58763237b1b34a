#pragma once
// The frame around every screen: the title line with the Serial Number and Dealer fields, the
// menu bar, the desktop and the function-key bar.

#include "codeplug/codeplug_image.h"
#include "screen/screen.h"

/// Title line with SN and Dealer fields, menu bar, desktop and function-key bar.
void paintMainFrame(Screen& s, const CodeplugImage& image);
