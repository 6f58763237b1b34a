#pragma once
// 4-Line display setup: the message number length and the handling of the control characters
// BEL, FF, CR and LF.

#include "app/app.h"

void paintFourLineSetup(App& app);
/// The handler of a field 0..4.
FieldHandler fourLineHandler(int field);
