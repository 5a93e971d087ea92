// Slope normalisation: a ripple from the rectangle's centre visits every triangle of the
// terrain mesh once and pulls the corner it reaches last into the band the triangle's other
// two corners allow.
#include <algorithm>
#include <vector>

#include "editor/editor_interface.h"
#include "editor/slope_normalization.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "terrain_analysis/terrain_recompute.h"

namespace {

// Spreads over the terrain triangles breadth first, two per cell, starting from the rectangle's
// centre. Each wave computes its new heights from the map as the previous wave left it, then
// queues the unvisited neighbours, and only then writes the heights. Triangles of one wave
// therefore do not see each other's results, and where two move the same corner the later entry
// wins. Objects, water, terrain cells and shading are brought up to date once, after the last
// wave.
u32 lastWaveCount = 0;

// Triangle is 1 or 2, and freeCorner is an index from 0 to 2 into the order TriangleCorners gives,
// not a compass corner.
struct CWaveEntry {
  i32 x = 0;
  i32 y = 0;
  u8 triangle = 1;
  u8 freeCorner = 0;
};

bool DiagonalSet(i32 x, i32 y) { return (cellMaps.surface[CellIndex(x, y)] & 0x80) != 0; }

// The corners of a triangle in the order its free-corner index counts them.
void TriangleCorners(i32 x, i32 y, i32 triangle, i32 cx[3], i32 cy[3]) {
  // A, B, C, D: north-west, north-east, south-east, south-west.
  static constexpr i32 kDx[4] = {0, 1, 1, 0}, kDy[4] = {0, 0, 1, 1};
  // A set diagonal joins A and C, a clear one joins B and D. The free-corner numbers pushed in
  // NormalizeSlopes depend on these exact orders.
  static constexpr i32 kSet[2][3] = {{0, 1, 2}, {0, 2, 3}}, kClear[2][3] = {{0, 1, 3}, {3, 1, 2}};
  const i32(&order)[3] = DiagonalSet(x, y) ? kSet[triangle - 1] : kClear[triangle - 1];
  for (i32 i = 0; i < 3; ++i) {
    cx[i] = x + kDx[order[i]];
    cy[i] = y + kDy[order[i]];
  }
}

}  // namespace

i32 ClampTriangleCorner(i32 corners[3], i32 k, i32 tolerance) {
  const i32 a = corners[(k + 1) % 3], b = corners[(k + 2) % 3];
  // With neighbours 100 and 140 and a tolerance of 50 the band is 90..150, so 200 becomes 150.
  // Neighbours 100 and 300 give 250 and 150, an empty band, and the corner goes to 200.
  const i32 lo = std::max(a, b) - tolerance, hi = std::min(a, b) + tolerance;
  if (hi < lo) {
    corners[k] = (lo + hi) / 2;
    return 1;
  }
  if (corners[k] < lo || corners[k] > hi) {
    corners[k] = std::clamp(corners[k], lo, hi);
    return 1;
  }
  return 0;
}

u32 LastNormalizeWaveCount() { return lastWaveCount; }

i32 CEditorInterface::NormalizeSlopes(CCellRect r, i32 wholeLevel, i32 tolerance) {
  lastWaveCount = 0;
  if (!currentWorld || r.IsEmpty()) return 0;
  const CCellRect level = currentWorld->rect;
  const i32 cx = r.x0 + (r.x1 - r.x0) / 2, cy = r.y0 + (r.y1 - r.y0) / 2;
  const i32 extent = std::max(r.x1 - r.x0, r.y1 - r.y0);
  // With wholeLevel the rectangle only sets the starting point and the minimum number of waves;
  // the ripple may run to the level's edges.
  const CCellRect w = wholeLevel ? level : r;
  if (!w.Contains(cx, cy)) return 0;
  const i32 width = w.x1 - w.x0;
  std::vector<u8> visited(size_t(width) * size_t(w.y1 - w.y0), 0);
  auto mark = [&](i32 x, i32 y, i32 triangle) -> bool {
    u8& m = visited[size_t(y - w.y0) * size_t(width) + size_t(x - w.x0)];
    const u8 bit = u8(1u << triangle);
    if (m & bit) return false;
    m |= bit;
    return true;
  };
  std::vector<CWaveEntry> wave{{cx, cy, 1, 0}}, next;
  std::vector<i32> heights;
  mark(cx, cy, 1);
  CCellRect box = r;
  bool anyChange = false;
  for (i32 k = 0;; ++k) {
    ++lastWaveCount;
    bool waveChanged = false;
    // -1 stands for a corner that stays. With a tolerance of zero or more no clamped height falls
    // below 0, so the two cannot be confused.
    heights.assign(wave.size(), -1);
    for (size_t i = 0; i < wave.size(); ++i) {
      const CWaveEntry& e = wave[i];
      i32 px[3], py[3], corners[3];
      TriangleCorners(e.x, e.y, e.triangle, px, py);
      for (i32 c = 0; c < 3; ++c) corners[c] = cellMaps.altitude[CellIndex(px[c], py[c])];
      if (ClampTriangleCorner(corners, e.freeCorner, tolerance)) {
        heights[i] = corners[e.freeCorner];
        waveChanged = true;
      }
    }
    next.clear();
    auto push = [&](i32 x, i32 y, i32 triangle, i32 freeCorner) {
      if (mark(x, y, triangle)) next.push_back({x, y, u8(triangle), u8(freeCorner)});
    };
    for (const CWaveEntry& e : wave) {
      const bool set = DiagonalSet(e.x, e.y);
      // The cell's other triangle shares the diagonal, so its free corner is the one off that
      // diagonal. Each push below likewise frees the corner opposite the shared edge.
      push(e.x, e.y, 3 - e.triangle, (e.triangle == 1) ? 2 : (set ? 1 : 0));
      // The west edge joins A and D, which belong to triangle 2 when the diagonal is set and to
      // triangle 1 when it is clear.
      const bool holdsWest = set ? e.triangle == 2 : e.triangle == 1;
      if (holdsWest && e.x > w.x0) push(e.x - 1, e.y, DiagonalSet(e.x - 1, e.y) ? 1 : 2, 0);
      if (e.triangle == 1 && e.y > w.y0) push(e.x, e.y - 1, 2, DiagonalSet(e.x, e.y - 1) ? 0 : 1);
      // A cell uses corners at x + 1, so the last cell entered is w.x1 - 2.
      if (!holdsWest && e.x < w.x1 - 2) push(e.x + 1, e.y, DiagonalSet(e.x + 1, e.y) ? 2 : 1, 1);
      if (e.triangle == 2 && e.y < w.y1 - 2) push(e.x, e.y + 1, 1, 2);
    }
    for (size_t i = 0; i < wave.size(); ++i) {
      if (heights[i] < 0) continue;
      const CWaveEntry& e = wave[i];
      i32 px[3], py[3];
      TriangleCorners(e.x, e.y, e.triangle, px, py);
      SetEditorAltitude(u16(heights[i]), px[e.freeCorner], py[e.freeCorner]);
      box = {std::min(box.x0, e.x), std::min(box.y0, e.y), std::max(box.x1, e.x + 1), std::max(box.y1, e.y + 1)};
    }
    anyChange = anyChange || waveChanged;
    // A quiet wave ends a whole-level run only after the ripple has had time to cross the
    // rectangle: with an extent of 10, not before k = 11.
    if (wholeLevel && k > extent && !waveChanged) break;
    wave.swap(next);
    if (wave.empty()) break;
  }
  if (!anyChange) return 0;
  // The margin takes in cells that share the moved corners, and the clip keeps the updates inside
  // the level.
  box = Intersect(box.Grown(2), level);
  ReseatObjects(box);
  box = Intersect(box, level);
  RefillWater(box);
  RecomputeTerrainCells(*currentWorld, TerrainParamsOf(*currentWorld), box.x0, box.y0, box.x1, box.y1, 0);
  terrainShading->RecomputeShading(*currentWorld, box, 0);
  currentWorld->RefreshTerrainBuffers(box, 0);
  return 1;
}
