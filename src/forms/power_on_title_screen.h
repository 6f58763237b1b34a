#pragma once
// Power ON display title: what the pager shows when it is switched on, and the user's own
// 14-character title.

#include "app/app.h"

void paintPowerOnTitle(App& app);
/// The handler of a field 0..14: the type handler on field 0, the text handler on 1..14.
FieldHandler powerOnTitleHandler(int field);
