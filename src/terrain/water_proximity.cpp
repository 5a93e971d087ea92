// The nine-point water test, which sends a cell to the water path of the batch build.
#include "gamedata/cell_maps.h"
#include "terrain/terrain_core.h"

i32 CTerrainX::IsNearWater(i32 x, i32 y) {
  for (i32 py = y - 1; py <= y + 1; ++py) {
    if (py < 0 || py >= kMapSize) continue;
    for (i32 px = x - 1; px <= x + 1; ++px) {
      if (px < 0 || px >= kMapSize) continue;
      const i32 at = CellIndex(px, py);
      if (WaterSurfaceAt(at) > cellMaps.altitude[at]) return 1;
    }
  }
  return 0;
}
