// The corridor the make-way tests meet in: row 10 from x 2 to 20, one side pocket at (11, 9),
// wall everywhere else on a square map, with its path sectors.
#pragma once

#include "gamedata/cell_maps.h"
#include "gamedata/path_regions.h"
#include "support/path_maps.h"

namespace testing_support {

inline void LayCorridorWithPocket(const CLevelMaps& level, i32 mapCells) {
  FillKind({0, 0, mapCells, mapCells}, kWallKind);
  FillKind({2, 10, 21, 11}, 0);
  FillKind({11, 9, 12, 10}, 0);
  OpenSteps({0, 0, mapCells, mapCells}, true);
  ClearPathSectors();
  UpdatePathSectors(level, {0, 0, mapCells, mapCells}, 0);
}

}  // namespace testing_support
