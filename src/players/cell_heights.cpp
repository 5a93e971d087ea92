/*
 * Reads cell heights from the maps, checking coordinates before indexing; only the ground height
 * masks its values to 13 bits.
 */
#include "players/cell_heights.h"

#include <algorithm>

#include "gamedata/cell_maps.h"

i32 CellGroundHeight(i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return 0;
  const i32 cell = CellIndex(x, y);
  return std::max(i32(cellMaps.altitude[cell] & 0x1FFF), i32(cellMaps.heightLayer[cell] & 0x1FFF));
}

i32 CellAltitude(i32 x, i32 y) {
  return IsCellOnMap(x, y) ? i32(cellMaps.altitude[CellIndex(x, y)]) : 0;
}
