// The level model's terrain cell recomputation (tiles, diagonals, cell kinds, edges, water)
// and its installation as the cell maps' terrain analysis hook.
#pragma once

#include "platform/types.h"
#include "core/service.h"
#include "gamedata/cell_maps.h"

// What the recomputation needs of a level beyond its maps.
struct CTerrainLevelParams {
  i32 liquidKind = 0;  // 2: lava
  i32 minimumArea = 2;
  i32 window = 5;
};
// The fields of a CLevel; defaults for a bare CLevelMaps.
CTerrainLevelParams TerrainParamsOf(const CLevelMaps& level);

// What the recomputation asks of the objects standing in a recomputed rect (upper ends
// exclusive); while no one serves it there are none.
class ITerrainObjects {
 public:
  virtual ~ITerrainObjects() = default;
  // Structures close their passage edges again; 1 when one was asked.
  virtual i32 MarkObjectCellsInRect(CLevelMaps&, const CCellRect&, i32 layer) { (void)layer; return 0; }
  // Every object follows the changed terrain.
  virtual i32 SettleObjectsInRect(CLevelMaps&, const CCellRect&, i32 layer) { (void)layer; return 0; }
};
extern CServiceSlot<ITerrainObjects> terrainObjects;

// The editor's automatic texturing (its flag bit 7): paints rock around steep cells.
extern bool automaticTexturing;

// Upper ends exclusive; mode 1 the tunnel layer only, mode 0 everything. Non-zero when the
// passability structure may have changed.
i32 RecomputeTerrainCells(CLevelMaps& level, const CTerrainLevelParams& params, i32 x0, i32 y0, i32 x1,
                          i32 y1, i32 mode);
// Cells x0 .. min(x1, level x1) - 1 (likewise y) whose 4 x 4 corner block lies wholly above
// its water lose their water.
void ClearDryWater(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1);

// Installs the recomputation as the cell maps' terrain analysis; called once at start-up.
void RegisterTerrainAnalysis();
