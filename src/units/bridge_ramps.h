// The ramp corners at a bridge end: the corners of each head cell's land edge brought to the
// deck height (profile 1), each followed by the water corner opposite it, lowered to 32 below
// the deck where it stands higher (profile 2). Steps spread the change over 100 work ticks.
#pragma once

#include "core/base_objects.h"
#include "gamedata/cell_maps.h"
#include "platform/types.h"
#include "units/terrain_cells.h"

inline constexpr i32 kRampWorkTicks = 100;

struct CRampEnd {
  CMapPos heads[2];
  i32 headCount = 1;
  // The direction the bridge leaves the end: 0 towards +y, 1 -y, 2 +x, 3 -x.
  i32 side = 0;
  // Per head: plan its own outer corners; a shared middle corner when either is planned.
  bool planHead[2] = {true, true};
};

// Appends the end's corners; false when no land corner was planned, else rect is the box of
// the land corners grown by 3 before and 4 after.
bool PlanRampCorners(const CRampEnd& end, i32 deckHeight, CTerrainCellArray& cells, CCellRect* rect);
