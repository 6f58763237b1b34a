#pragma once
// The built-in code plug that start-up and "New Code plug" begin from.

#include "codeplug/codeplug_image.h"

/// The built-in image that start-up and "New Code plug" copy into the working image.
const CodeplugImage& defaultImage();
