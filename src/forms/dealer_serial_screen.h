#pragma once
// Dealer and serial number: the two identity fields at the end of the image, also shown in the
// title line.

#include <cstdint>

#include "app/app.h"

void paintDealerSerial(App& app);
/// The handler of field 0 (Dealer Number) or 1 (Serial Number).
FieldHandler dealerSerialHandler(int field);
