#pragma once
// RF receiver setup: baud rate, the receive frequency of each map, data input polarity, RF
// Enable level and the preactive widths of the RF Enable and PLL Enable lines.

#include "app/app.h"

void paintRfReceiver(App& app);
/// The handler of a field 0..7.
FieldHandler rfReceiverHandler(int field);
