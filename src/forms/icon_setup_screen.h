#pragma once
// Icon display setup: the reception icon trigger timing of each map, the public data bank icon
// and the paging source tone display timing.

#include "app/app.h"

void paintIconSetup(App& app);
/// The handler of a field 0..4.
FieldHandler iconSetupHandler(int field);
