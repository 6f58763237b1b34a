#pragma once
// The three cap code map screens: one form for the MapBlocks of Map1, Map2 and Map3.

#include "app/app.h"

/// Selects the map's MapBlock (0..2 for Map1..Map3) and paints its window with all values.
void paintMapScreen(App& app, int map);

// The field handlers; each passes the keys it does not use to mapNavigation.
void mapEnableFlagField(App& app, Key key);
void mapAddressField(App& app, Key key);
void mapAlertingTypeField(App& app, Key key);
void mapDataFeatureField(App& app, Key key);
void mapMessageTypeField(App& app, Key key);

/// The handler table of the map screens: flag and address in row 0, then the rows of
/// alerting types, data features and message types of the modes A to D.
FieldHandler mapFieldHandler(int field);

/// The next valid message type up (+1) or down (-1): 0, 1, 4, 5, 6, 8, 9, C, D in a cycle.
int stepMessageType(int type, int direction);
