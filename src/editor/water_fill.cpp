// The depth-first water fills and the editor's water tool and refill.
#include "editor/water_fill.h"

#include <algorithm>
#include <vector>

#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/height_brushes.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "terrain_analysis/terrain_recompute.h"

namespace {

// North first, then clockwise.
constexpr i32 kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr i32 kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr i32 kLowerReach = 5;

i32 SurfaceOf(i32 x, i32 y) { return WaterSurfaceAt(CellIndex(x, y)); }
i32 GroundOf(i32 x, i32 y) { return cellMaps.altitude[CellIndex(x, y)]; }

// South-east and north-west steps follow a cell's clear diagonal bit, the other two its set bit.
bool DiagonalAllowed(i32 x, i32 y, i32 d) {
  const i32 cx = (d == 1 || d == 3) ? x : x - 1, cy = (d == 3 || d == 5) ? y : y - 1;
  const bool drawn = (cellMaps.surface[CellIndex(cx, cy)] & 0x80) != 0;
  return (d == 1 || d == 5) ? drawn : !drawn;
}

// One walk for both fills: raising looks at corners below the surface and enters those whose
// ground lies below it; lowering looks at corners above it and enters those whose ground lies
// within reach. Every corner looked at and given the surface drops out of the test, so a
// corner is entered at most once and the direction stack never outgrows the level.
CFillBox Fill(CLevelMaps& level, i32 x, i32 y, i32 surface, bool raise) {
  const CCellRect& L = level.rect;
  level.SetCellLevelHeight(u16(surface), x, y);
  CFillBox box{x, y, x, y};
  auto lookedAt = [&](i32 nx, i32 ny) {
    // The level's outermost rows and columns on both sides stay as they are.
    return L.x0 < nx && nx < L.x1 - 1 && L.y0 < ny && ny < L.y1 - 1 &&
           (raise ? SurfaceOf(nx, ny) < surface : SurfaceOf(nx, ny) > surface);
  };
  auto flooded = [&](i32 nx, i32 ny) {
    return raise ? GroundOf(nx, ny) < surface : GroundOf(nx, ny) - surface <= kLowerReach;
  };
  std::vector<u8> path;
  i32 d = 0;
  for (;;) {
    for (; d < 8; ++d) {
      const i32 nx = x + kStepX[d], ny = y + kStepY[d];
      if (!lookedAt(nx, ny)) continue;
      const bool under = flooded(nx, ny);
      bool enter = false;
      if (d % 2 == 0) {
        level.SetCellLevelHeight(u16(surface), nx, ny);
        enter = under;
      } else if (!under) {
        level.SetCellLevelHeight(u16(surface), nx, ny);
      } else if (DiagonalAllowed(x, y, d)) {
        level.SetCellLevelHeight(u16(surface), nx, ny);
        enter = true;
      }
      if (!enter) continue;
      path.push_back(u8(d));
      x = nx;
      y = ny;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
      d = -1;
    }
    if (path.empty()) break;
    d = path.back();
    path.pop_back();
    x -= kStepX[d];
    y -= kStepY[d];
    ++d;
  }
  return box;
}

}  // namespace

CFillBox RaiseWaterFill(CLevelMaps& level, i32 x, i32 y, i32 surface) { return Fill(level, x, y, surface, true); }

CFillBox LowerWaterFill(CLevelMaps& level, i32 x, i32 y, i32 surface) { return Fill(level, x, y, surface, false); }

CFillBox CEditorInterface::ApplyWaterTool(i32 x, i32 y, i32 direction) {
  const CCellRect& dirty = editorGlobals.dirty;
  if (direction == 0 || !currentWorld || !currentWorld->ContainsCell(x, y) || !IsCellOnMap(x + 1, y + 1))
    return {dirty.x0, dirty.y0, dirty.x1, dirty.y1};
  const i32 m = std::min({GroundOf(x, y), GroundOf(x + 1, y), GroundOf(x, y + 1), GroundOf(x + 1, y + 1)});
  const i32 w = SurfaceOf(x, y);
  // The surface stays within what a level height holds, never wrapping round its 13 bits.
  if (direction == 1)
    return RaiseWaterFill(*currentWorld, x, y, std::min(std::max(w, m) + 5, kHighestLevelHeight));
  const i32 lowered = w - m > -5 ? w - 5 : w;
  return LowerWaterFill(*currentWorld, x, y, std::max(lowered, 0));
}

void CEditorInterface::RefillWater(CCellRect r) {
  if (!currentWorld) return;
  r = Intersect(r, currentWorld->rect);
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      const i32 surface = SurfaceOf(x, y);
      if (surface <= GroundOf(x, y)) continue;
      const CFillBox box = RaiseWaterFill(*currentWorld, x, y, surface);
      if (!box.SpreadBeyondStart()) continue;
      CCellRect& dirty = editorGlobals.dirty;
      dirty = {std::min(dirty.x0, box.x0), std::min(dirty.y0, box.y0), std::max(dirty.x1, box.x1 + 1),
               std::max(dirty.y1, box.y1 + 1)};
      if (box.x0 <= r.x0 && box.y0 <= r.y0 && box.x1 >= r.x1 - 1 && box.y1 >= r.y1 - 1) return;
    }
}

void CEditorInterface::RemoveAllWater() {
  if (!currentWorld) return;
  const CCellRect& r = currentWorld->rect;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) currentWorld->SetCellLevelHeight(0, x, y);
  RecomputeTerrainCells(*currentWorld, TerrainParamsOf(*currentWorld), r.x0, r.y0, r.x1, r.y1, 0);
}
