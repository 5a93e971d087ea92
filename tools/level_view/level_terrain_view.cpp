#include "level_view/level_terrain_view.h"

#include <algorithm>
#include <cstring>

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "level_view/terrain_fixture_files.h"
#include "players/hidden_blocks.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_core.h"

namespace level_view {

namespace {

constexpr u32 kDiagonalFlag = 0x8000;

// The batches the path is about to draw for these flags, counted on the way in (the chunks
// the fixed-function path drew, on the way out).
u32 batchesSeen = 0;
void (*installedDraw)(u32 flags) = nullptr;

u32 DrawnBatches(u32 kind) {
  u32 count = 0;
  for (u32 i = 0; i < TerrainBatchSet.InUse(kind); ++i) {
    const CTerrainBatch* batch = TerrainBatchSet.Batch(kind, i);
    if (batch != nullptr && batch->CanDraw()) ++count;
  }
  return count;
}

void CountingDraw(u32 flags) {
  if (installedDraw == FixedTerrainPath.draw) {
    installedDraw(flags);
    if ((flags & kTerrainDrawGround) != 0) batchesSeen += u32(CTerrainX::statistics.chunksDrawn);
    return;
  }
  if ((flags & kTerrainDrawGround) != 0) batchesSeen += DrawnBatches(kBlendedKind) + DrawnBatches(kTerrainKind);
  if ((flags & kTerrainDrawUnderwater) != 0) batchesSeen += DrawnBatches(kUnderwaterKind);
  if ((flags & kTerrainDrawWater) != 0) batchesSeen += DrawnBatches(kWaterKind);
  CTerrainX::DrawShaderPath(flags);
}

}  // namespace

CTerrainView::~CTerrainView() {
  if (started) CTerrainX::renderPath = CTerrainRenderPath();
}

void CTerrainView::Start() {
  // The fixture's terrain set has no tiles, so the level's tile choice names none: each cell
  // takes its quadrant's image instead, turned by its position, the diagonal alternating. Its
  // valley is below the sea level without a water surface: the surface is raised to it.
  if (worlds[0] != nullptr) {
    u32 quadrantTiles[4];
    FixtureQuadrantTiles(quadrantTiles);
    const CCellRect rect = worlds[0]->rect;
    const u16 sea = u16(worlds[0]->seaLevel);
    for (i32 y = rect.y0; y < rect.y1; ++y)
      for (i32 x = rect.x0; x < rect.x1; ++x) {
        const i32 cell = CellIndex(x, y);
        const u16 surface = std::max<u16>(cellMaps.altitude[cell], sea);
        cellMaps.heightLayer[cell] = u16((cellMaps.heightLayer[cell] & ~kWaterSurfaceMask) | surface);
        cellMaps.tileChoice[cell] =
            quadrantTiles[cellMaps.tile[cell] & 3] | u32((x * 3 + y * 5) & 7) << 9 | ((x + y) % 2 != 0 ? kDiagonalFlag : 0u);
      }
  }
  CTerrainX::Init();
  installedDraw = CTerrainX::renderPath.draw;
  CTerrainX::renderPath.draw = CountingDraw;
  started = true;
}

void CTerrainView::Prepare() {
  // The viewer shows the whole level: no block is hidden from the local player.
  std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
  CTerrainX::PrepareFrame();
}

CTerrainFrame CTerrainView::Draw() {
  CTerrainFrame frame;
  if (!started) return frame;
  batchesSeen = 0;
  CTerrainX::Draw(kTerrainDrawGround | kTerrainDrawUnderwater);
  frame.triangles = u32(CTerrainX::statistics.triangles);
  CTerrainX::Draw(kTerrainDrawWater);
  frame.triangles += u32(CTerrainX::statistics.triangles);
  frame.batches = batchesSeen;
  return frame;
}

u32 CTerrainView::TakeDrawnBatches() {
  const u32 batches = batchesSeen;
  batchesSeen = 0;
  return batches;
}

}  // namespace level_view
