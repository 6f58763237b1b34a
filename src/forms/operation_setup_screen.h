#pragma once
// Operation setup: five yes/no questions and the standby and back light delays.

#include <cstdint>

#include "app/app.h"

void paintOperationSetup(App& app);
/// The handler of a field 0..6.
FieldHandler operationSetupHandler(int field);
