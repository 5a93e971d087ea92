// The search for a free cell at the edge of an object's footprint that a unit can go to,
// chosen by movement mode, occupancy and distance from a reference position.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

// A footprint standing on a cell of a level.
struct CFootprintStand {
  u32 code = 0x8000;
  bool oneCell = true;
  i32 x = 0;
  i32 y = 0;
  i32 level = 0;
};

struct CApproachQuery {
  CMapPos reference;  // in 1/256 cell
  i32 mode = 0;       // 0 land, 1 land or water, 2 water
  i32 checkUnits = 0;
  i32 excluded[2][2] = {{-1, -1}, {-1, -1}};  // cells (x, y); x -1: none
  const CFootprintStand* other = nullptr;     // its covered cells are skipped
};

// Edge neighbours of the footprint; the nearest free one wins, else the nearest fallback.
// Writes the cell (x, y, level) to out and answers 1, or 0 when none was chosen.
i32 FindApproachCellAt(const CFootprintStand& stand, const CApproachQuery& query, CMapPos* out);
// The same candidates scored by the slope of their corner altitudes first (below 32: flat;
// a shallows cell last), the distance second; the footprint's own corners count at groundHeight.
i32 FindFlatApproachCellAt(const CFootprintStand& stand, const CApproachQuery& query,
                           i32 groundHeight, CMapPos* out);
// The slope score FindFlatApproachCellAt gives cell (x, y) beside the stand: the spread of its
// corner altitudes, 0 below 32, a shallows cell last.
i32 ApproachCellSlope(const CFootprintStand& stand, i32 groundHeight, i32 x, i32 y);
// Edge and corner neighbours that can be stepped to from the standing cell; the reference
// cell is free only when referenceFree, and units are not looked at when ignoreUnits.
i32 FindAdjacentCellAt(const CFootprintStand& stand, const CApproachQuery& query, CMapPos* out,
                       i32 ignoreUnits, i32 referenceFree);
