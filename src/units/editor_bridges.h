// The level editor's instant bridges on layer 0 of the current level: the plan a construction
// unit would follow, its bank ramps shaped at once and every piece laid without owner. They
// run outside ticks and keep nothing between calls.
#pragma once

#include "platform/types.h"

// 1 when built from cell (x1, y1) towards (x2, y2); 0 and nothing changes for record -1, a
// plan that fails or one with fewer cells than its heads. A code-0 cell ends the bridge.
i32 BuildWideBridgeInstantly(i32 x1, i32 y1, i32 x2, i32 y2, i32 bridgeRecord);
i32 BuildNarrowBridgeInstantly(i32 x1, i32 y1, i32 x2, i32 y2, i32 bridgeRecord);
