// The editor's cell recomputation after every tool: the same retiling and water rules as the
// level model's, each step chosen by a flag, with the lighting and the renderer's buffers.
#include <algorithm>

#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "terrain_analysis/passability_edges.h"
#include "terrain_analysis/terrain_recompute.h"

namespace {

// The tools' edits are local: tiles still valid stay, so repeated strokes do not flicker, and
// the water reaches one cell past the edit, where a changed shore shows first.
CRecomputeOptions EditorRecomputeOptions() {
  CRecomputeOptions options;
  options.keepValidTiles = true;
  options.editorNeighbours = true;
  options.levelKind4Kept = true;
  options.growWaterRect = true;
  options.lavaCoversImpassable = true;
  return options;
}

}  // namespace

void CEditorInterface::RecomputeCells(i32 x0, i32 y0, i32 x1, i32 y1, u32 flags) {
  CLevel* level = currentWorld;
  if (!level) return;
  if (flags & kRecomputeShading) terrainShading->RecomputeShading(*level, CCellRect{x0, y0, x1, y1}, 0);
  const CCellRect cells = RecomputedCells(*level, x0, y0, x1, y1);
  const CCellRect clipped{cells.x0, cells.y0, std::max(cells.x1, cells.x0), std::max(cells.y1, cells.y0)};
  const CTerrainLevelParams params = TerrainParamsOf(*level);
  const CRecomputeOptions options = EditorRecomputeOptions();
  // The editor's own switch decides whether steep cells repaint their corners.
  const bool texturing = automaticTexturing;
  automaticTexturing = (editorGlobals.flags & kEditorAutoTexture) != 0;
  if (flags & (kRecomputeTiles | kRecomputeTilesToo)) RetileAndClassifyCells(*level, cells, options);
  if (flags & kRecomputeEdges) {
    UpdatePassabilityEdges(*level, cells.x0, cells.y0, cells.x1 - 1, cells.y1 - 1);
    terrainObjects->MarkObjectCellsInRect(*level, clipped, 0);
  }
  if (flags & kRecomputeWater) {
    ClearDryWater(*level, cells.x0, cells.y0, cells.x1, cells.y1);
    UpdateWaterCells(*level, params, clipped, options);
  }
  if (flags & kRecomputeRefine) RefineCellKinds(*level, cells.x0, cells.y0, cells.x1 - 1, cells.y1 - 1, params.window);
  if (flags & kRecomputeSmallAreas)
    RemoveSmallAreas(*level, cells.x0, cells.y0, cells.x1 - 1, cells.y1 - 1, params.minimumArea);
  automaticTexturing = texturing;
  terrainObjects->SettleObjectsInRect(*level, clipped, 0);
  if (flags & (kRecomputeTiles | kRecomputeTilesToo | kRecomputeShading)) level->RefreshTerrainBuffers(clipped, 0);
}
