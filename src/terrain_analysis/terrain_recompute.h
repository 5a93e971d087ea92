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

// Where the editor's recomputation differs from the level model's; the defaults are the
// level model's (for a part of the level: the whole level draws every tile anew).
struct CRecomputeOptions {
  // A cell whose tile is still one of its variants keeps it.
  bool keepValidTiles = true;
  // The variant search skips the level's side columns and also looks at the north-east cell.
  bool editorNeighbours = false;
  // Kind 4 is kept on level ground and classified otherwise, instead of never touched.
  bool levelKind4Kept = false;
  // The water cells reach one cell beyond the recomputed cells.
  bool growWaterRect = false;
  // Cells wholly under lava become impassable rather than shallow or deep.
  bool lavaCoversImpassable = false;
};

// The cells a recomputation of x0..x1, y0..y1 (upper ends exclusive) works on: the level's
// last row and column, whose corners lie beyond it, are left out.
CCellRect RecomputedCells(const CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1);
// Tiles, diagonals and cell kinds of the cells, row by row.
void RetileAndClassifyCells(CLevelMaps& level, const CCellRect& cells, const CRecomputeOptions& options);
// Kinds and edges of the cells under water or at its shore, within the level's inner area.
void UpdateWaterCells(CLevelMaps& level, const CTerrainLevelParams& params, const CCellRect& cells,
                      const CRecomputeOptions& options);

// Upper ends exclusive; mode 1 the tunnel layer only, mode 0 everything. Non-zero when the
// passability structure may have changed.
i32 RecomputeTerrainCells(CLevelMaps& level, const CTerrainLevelParams& params, i32 x0, i32 y0, i32 x1,
                          i32 y1, i32 mode);
// Cells x0 .. min(x1, level x1) - 1 (likewise y) whose 4 x 4 corner block lies wholly above
// its water lose their water.
void ClearDryWater(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1);

// Installs the recomputation as the cell maps' terrain analysis; called once at start-up.
void RegisterTerrainAnalysis();
