// Retiling with the carried diagonal value, classification by span, cliff feet, border band,
// water depth, and the order in which edges, refinement and pocket cleanup follow.
#include "terrain_analysis/terrain_recompute.h"

#include <algorithm>
#include <vector>

#include "core/random.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/tile_transitions.h"
#include "terrain_analysis/passability_edges.h"
#include "terrain_analysis/surface_painting.h"
#include "terrain_analysis/terrain_limits.h"

// Recomputes what follows from a level's altitudes, water levels and surface kinds: the tile,
// diagonal, kind and passage edges of its cells. RecomputeTerrainCells runs the passes in a fixed
// order: RetileCell hands its corner span to ClassifyCell cell by cell, then edges, water,
// refinement, small areas and objects follow, and later passes may replace what earlier ones set.
// The sweep goes row by row because the tile search looks at neighbours already handled. Mode 1
// does only the tunnel links and the object marks.
CServiceSlot<ITerrainObjects> terrainObjects("terrain objects");
bool automaticTexturing = false;

namespace {

u32& CellWordRef(i32 x, i32 y) { return cellMaps.cellWords[CellIndex(x, y)]; }

// The order is clockwise from the cell's own corner (x, y), and the altitudes in RetileCell follow
// it too. The mask drops the trash and diagonal bits that share the byte.
void ReadKinds(i32 x, i32 y, u8 k[4]) {
  k[0] = CornerSurface(x, y) & 7;
  k[1] = CornerSurface(x + 1, y) & 7;
  k[2] = CornerSurface(x + 1, y + 1) & 7;
  k[3] = CornerSurface(x, y + 1) & 7;
}

bool AllKinds(const u8 k[4], u8 kind) { return k[0] == kind && k[1] == kind && k[2] == kind && k[3] == kind; }

void PaintCellCorners(CLevelMaps& level, i32 x, i32 y, i32 kind) {
  PaintSurfaceCorner(level, kind, 0, x, y);
  PaintSurfaceCorner(level, kind, 0, x + 1, y);
  PaintSurfaceCorner(level, kind, 0, x + 1, y + 1);
  PaintSurfaceCorner(level, kind, 0, x, y + 1);
}

// Handed from cell to cell along a row: the last diagonal code, or the variant index when a search
// has just chosen a tile. Each row starts again from 0.
struct CRetileRow {
  u32 carried = 0;
};

// The diagonal code of a nearness pattern, with the carried value for the ambiguous ones.
u32 DiagonalCode(u32 pattern, u32 t) {
  switch (pattern) {
    case 1: case 4: case 11: case 14: return 3;
    // Two adjacent corners are near the low end. Bit 0 is forced, and bit 1, which decides the
    // diagonal, comes from t: 0 gives 3, 2 gives 1, and an odd t keeps its bit 1.
    case 3: case 6: case 9: case 12: return ((t & 1) ? t : (~t & 3)) | 1;
    // Two opposite corners are near the low end. A carried 0 gives 2 and a carried 2 gives 0, so
    // the diagonal alternates along such cells unless a tile search replaces the carried value.
    case 5: case 10: return ((t & 1) ? t : (~t & 3)) & ~1u;
    // Flat cells end here: every corner ties, the pattern is 15, and code 1 leaves the diagonal
    // bit clear.
    default: return 1;
  }
}

// Retiles cell (x, y) and answers its corner span.
i32 RetileCell(CLevelMaps& level, i32 x, i32 y, const CRecomputeOptions& options, CRetileRow& row) {
  const CCellRect& L = level.rect;
  u8 k[4];
  ReadKinds(x, y, k);
  const i32 trash = (CornerSurface(x, y) & kSurfaceTrashBit) ? 1 : 0;
  const i32 c[4] = {CornerAltitude(x, y), CornerAltitude(x + 1, y), CornerAltitude(x + 1, y + 1),
                    CornerAltitude(x, y + 1)};
  i32 iMax = 0, iMin = 0;
  for (i32 i = 1; i < 4; ++i) {
    if (c[i] > c[iMax]) iMax = i;
    if (c[i] < c[iMin]) iMin = i;
  }
  u32 hint = 0;
  // The hint is the first corner, clockwise, of the higher of the two sides that meet at the
  // highest corner. Altitudes 10, 40, 30, 5 give iMax = 1, and since 10 is not above 30 the hint
  // is 1.
  if (AllKinds(k, 1)) hint = c[(iMax + 3) & 3] > c[(iMax + 1) & 3] ? u32((iMax + 3) & 3) : u32(iMax);
  u16 variants[kMaxTileVariants];
  i32 n = GetTerrainTileVariants(k, trash, variants, kMaxTileVariants, hint);
  if (n == 0 && trash) n = GetTerrainTileVariants(k, 0, variants, kMaxTileVariants, hint);
  if (n == 0) {
    // Each corner takes the kind of the next one clockwise; a corner that has it already
    // would only be re-tiled, which changes nothing here.
    const i32 corners[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
    bool painted = false;
    for (i32 i = 0; i < 4 && !painted; ++i)
      painted = k[(i + 1) & 3] != k[i] && PaintSurfaceCorner(level, k[(i + 1) & 3], 0, corners[i][0], corners[i][1]);
    if (!painted) {
      level.SetCellSurface(0, x, y);
      level.SetCellSurface(0, x + 1, y);
      level.SetCellSurface(0, x + 1, y + 1);
      level.SetCellSurface(0, x, y + 1);
    }
    ReadKinds(x, y, k);
    n = GetTerrainTileVariants(k, 0, variants, kMaxTileVariants, hint);
  }
  const i32 index = CellIndex(x, y);
  // Read only now, since the painting above may have given this cell another tile. The diagonal
  // bit is masked off because the variants are compared without it.
  u32 tile = cellMaps.tileChoice[index] & 0x7FFF;
  const bool kept = options.keepValidTiles && std::find(variants, variants + n, u16(tile)) != variants + n;
  // An empty candidate set places nothing: the cell keeps its tile and draws nothing.
  if (!kept && n > 0) {
    const i32 j = i32(RandomDraw(kRandomEditor) % u32(n));
    // The editor leaves the level's side columns to the drawn variant and also looks
    // north-east, where the row above is already final.
    const bool search = options.editorNeighbours ? (L.x0 < x && x < L.x1 && y > L.y0) : (x > L.x0 && y > L.y0);
    if (search) {
      u32 around[4] = {cellMaps.tileChoice[CellIndex(x - 1, y - 1)] & 0x7FFF,
                       cellMaps.tileChoice[CellIndex(x - 1, y)] & 0x7FFF,
                       cellMaps.tileChoice[CellIndex(x, y - 1)] & 0x7FFF, 0};
      const i32 looked = options.editorNeighbours ? 4 : 3;
      if (looked == 4) around[3] = cellMaps.tileChoice[CellIndex(x + 1, y - 1)] & 0x7FFF;
      // bestCount starts above any possible count, so the drawn variant j is taken first and later
      // ones win only with fewer equal neighbours. With n = 4 and j = 3 the order is 3, 0, 1, 2,
      // ending at the first variant that none of the neighbours shows.
      i32 best = j, bestCount = looked + 1;
      for (i32 step = 0; step < n; ++step) {
        const i32 candidate = (j + step) % n;
        i32 count = 0;
        for (i32 i = 0; i < looked; ++i) count += i32(around[i] == variants[candidate]);
        if (count < bestCount) best = candidate, bestCount = count;
        if (count == 0) break;
      }
      tile = variants[best];
      // The chosen index replaces the carried code and so sways the diagonal below; a kept tile or
      // a plain draw leaves the carried value alone.
      row.carried = u32(best);
    } else {
      tile = variants[j];
    }
  }
  const i32 lo = c[iMin], hi = c[iMax];
  const u32 d = DiagonalCode(CornerNearnessPattern(c, lo, hi), row.carried);
  row.carried = d;
  // Bit 1 of the code is the diagonal. It is stored in both the tile and the surface byte, and the
  // two must agree because surface painting rebuilds the tile's bit from the surface byte.
  if (d & 2) {
    cellMaps.tileChoice[index] = tile | kTileDiagonalBit;
    cellMaps.surface[index] |= kSurfaceDiagonalBit;
  } else {
    cellMaps.tileChoice[index] = tile;
    cellMaps.surface[index] &= u8(~kSurfaceDiagonalBit);
  }
  return hi - lo;
}

// A level cell beside a cliff whose far corners rise above it is a cliff foot.
bool IsCliffFoot(const CCellRect& L, i32 x, i32 y) {
  const i32 top = std::max({CornerAltitude(x, y), CornerAltitude(x + 1, y), CornerAltitude(x + 1, y + 1),
                            CornerAltitude(x, y + 1)});
  struct CFar {
    i32 dx, dy;
    i32 corners[2][2];
    i32 count;
  };
  // Lists the neighbour's corners that lie off this cell, for a diagonal neighbour just the
  // outermost one. count tells how many are real; {0, 0} fills the unused place.
  static constexpr CFar kNeighbours[8] = {
      {-1, -1, {{-1, -1}, {0, 0}}, 1}, {0, -1, {{0, -1}, {1, -1}}, 2}, {1, -1, {{2, -1}, {0, 0}}, 1},
      {1, 0, {{2, 0}, {2, 1}}, 2},     {1, 1, {{2, 2}, {0, 0}}, 1},    {0, 1, {{0, 2}, {1, 2}}, 2},
      {-1, 1, {{-1, 2}, {0, 0}}, 1},   {-1, 0, {{-1, 0}, {-1, 1}}, 2}};
  for (const CFar& n : kNeighbours) {
    const i32 nx = x + n.dx, ny = y + n.dy;
    // During the sweep the neighbours to the right and below are not yet classified, so their
    // kinds date from before it.
    if (!L.Contains(nx, ny) || CellKind(CellWordRef(nx, ny)) != 11) continue;
    for (i32 i = 0; i < n.count; ++i)
      if (CornerAltitude(x + n.corners[i][0], y + n.corners[i][1]) > top) return true;
  }
  return false;
}

void ClassifyCell(CLevelMaps& level, i32 x, i32 y, i32 span, const CRecomputeOptions& options) {
  const CCellRect& L = level.rect;
  const u32 old = CellKind(CellWordRef(x, y));
  // These cells return before the border rule too, so they keep their kind even inside the border
  // band.
  if (old == 5 || (old == 4 && !options.levelKind4Kept)) return;
  u32 kind = old == 4 ? 4 : 0;
  if (span > kRoughCellLimit) kind = span > SteepCellLimit() ? 11 : 7;
  u8 k[4];
  ReadKinds(x, y, k);
  if (automaticTexturing && kind == 11 && !AllKinds(k, 1)) PaintCellCorners(level, x, y, 1);
  // A foot becomes kind 7 however small its own span, even where kind 4 was kept. Kind 11 is left
  // out, as 7 would replace it.
  if (kind != 11 && kind != 12 && IsCliffFoot(L, x, y)) {
    kind = 7;
    if (automaticTexturing && !AllKinds(k, 3)) PaintCellCorners(level, x, y, 2);
  }
  const i32 m = std::max(level.borderWidth, 0);
  // The band is borderWidth + 1 cells wide and overrides the kinds above. A level from 0 to 64
  // (exclusive) with borderWidth 2 gets kind 15 in columns 0 to 2 and 61 to 63.
  if (y <= L.y0 + m || y >= L.y1 - m - 1 || x <= L.x0 + m || x >= L.x1 - m - 1) kind = 15;
  level.SetCellFlags(kind, x, y, 0);
}

void SetEdge(u32& word, u32 bit, bool open) { word = open ? (word | bit) : (word & ~bit); }

}  // namespace

void UpdateWaterCells(CLevelMaps& level, const CTerrainLevelParams& params, const CCellRect& cells,
                      const CRecomputeOptions& options) {
  const CCellRect& L = level.rect;
  const i32 m = std::max(level.borderWidth, 0);
  const bool lava = params.liquidKind == 2;
  const CCellRect water =
      Intersect(options.growWaterRect ? cells.Grown(1) : cells, {L.x0 + m + 1, L.y0 + m + 1, L.x1 - m, L.y1 - m});
  for (i32 y = water.y0; y < water.y1; ++y)
    for (i32 x = water.x0; x < water.x1; ++x) {
      u32& word = CellWordRef(x, y);
      if (CellKind(word) == 5) continue;
      i32 under = 0, deepest = 0;
      const i32 corners[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
      for (const auto& c : corners) {
        // Negative when the corner lies under water. A corner exactly at the water level counts as
        // dry here, while ClearDryWater takes it as wet.
        const i32 depth = CornerAltitude(c[0], c[1]) - CornerWaterLevel(c[0], c[1]);
        if (depth < 0) ++under, deepest = std::max(deepest, -depth);
      }
      if (under == 4) {
        static constexpr i32 kEdges[4][3] = {{0, -1, 0x10}, {-1, 0, 0x20}, {-1, -1, 0x40}, {1, -1, 0x80}};
        // These edges lead to the row above and to the left neighbour, which this pass has already
        // handled when they lie in the water rect. Edges towards cells outside that rect stay as
        // they are.
        for (const auto& e : kEdges) {
          const i32 nx = x + e[0], ny = y + e[1];
          if (!water.Contains(nx, ny)) continue;
          const u32 kind = CellKind(CellWordRef(nx, ny));
          SetEdge(word, u32(e[2]), !lava && kind != 11 && kind != 5);
        }
        const u32 covered = lava && options.lavaCoversImpassable ? 11 : deepest < DeepWaterDepth() ? 8 : 9;
        level.SetCellFlags(covered, x, y, 0);
      } else if (under > 0 && CellKind(word) != 11) {
        if (!lava) {
          level.SetCellFlags(6, x, y, 0);
          continue;
        }
        level.SetCellFlags(11, x, y, 0);
        // Closes the cell on all eight sides: four edges are stored in its own word, the other
        // four in the words of the neighbours to the right and below.
        word &= ~kLayer0Edges;
        CellWordRef(x + 1, y) &= ~kEdgeWest;
        CellWordRef(x, y + 1) &= ~kEdgeNorth;
        CellWordRef(x + 1, y + 1) &= ~kEdgeNorthWest;
        CellWordRef(x - 1, y + 1) &= ~kEdgeNorthEast;
      }
    }
}

namespace {

i32 MarkObjects(CLevelMaps& level, const CCellRect& r, i32 layer) {
  return terrainObjects->MarkObjectCellsInRect(level, r, layer);
}

class CTerrainRecomputation final : public ITerrainAnalysis {
 public:
  bool RecomputeTerrainCells(CLevelMaps& level, const CCellRect& rect, i32 layer) override {
    // The leading :: is needed because the method's own name hides the free function. Any layer
    // but 0 becomes mode 1.
    return ::RecomputeTerrainCells(level, TerrainParamsOf(level), rect.x0, rect.y0, rect.x1, rect.y1,
                                   layer ? 1 : 0) != 0;
  }
};

CTerrainRecomputation terrainRecomputation;

}  // namespace

CTerrainLevelParams TerrainParamsOf(const CLevelMaps& level) {
  CTerrainLevelParams params;
  if (const auto* full = dynamic_cast<const CLevel*>(&level)) {
    params.liquidKind = full->info.liquidKind;
    // Limited while still unsigned, so a huge stored value can't turn negative in the conversion.
    params.minimumArea = i32(std::min<u32>(full->minimumArea, kMapCells));
    params.window = i32(std::min<u32>(full->neighbourhoodWindow, 5));
  }
  return params;
}

void ClearDryWater(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1) {
  const CCellRect& L = level.rect;
  const CCellRect area = Intersect({x0, y0, x1, y1}, L);
  if (area.IsEmpty()) return;
  // Whether each corner of the area's 4 x 4 windows lies under water, read once: clearing a
  // dry window's corners leaves them dry, so no answer changes while the cells are cleared.
  const i32 vx0 = area.x0 - 1, vy0 = area.y0 - 1;
  // The windows reach one corner before the area and one past its upper end: 4 columns need
  // corners x0 - 1 to x0 + 5, which is 4 + 3 = 7.
  const i32 stride = area.x1 - area.x0 + 3;
  std::vector<u8> wet(std::size_t(stride) * std::size_t(area.y1 - area.y0 + 3));
  for (i32 vy = vy0; vy < area.y1 + 2; ++vy)
    for (i32 vx = vx0; vx < area.x1 + 2; ++vx)
      wet[std::size_t((vy - vy0) * stride + (vx - vx0))] =
          L.Contains(vx, vy) && IsCellOnMap(vx, vy) && CornerWaterLevel(vx, vy) >= CornerAltitude(vx, vy);
  for (i32 y = area.y0; y < area.y1; ++y)
    for (i32 x = area.x0; x < area.x1; ++x) {
      bool dry = true;
      for (i32 vy = y - 1; vy <= y + 2 && dry; ++vy)
        for (i32 vx = x - 1; vx <= x + 2 && dry; ++vx)
          if (wet[std::size_t((vy - vy0) * stride + (vx - vx0))]) dry = false;
      if (!dry) continue;
      const i32 corners[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
      for (const auto& c : corners)
        if (IsCellOnMap(c[0], c[1])) level.SetCellLevelHeight(0, c[0], c[1]);
    }
}

CCellRect RecomputedCells(const CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1) {
  const CCellRect& L = level.rect;
  // Cells of the last row and column have corners beyond the level; they stay border.
  return Intersect(Intersect({x0, y0, x1, y1}, {L.x0, L.y0, L.x1 - 1, L.y1 - 1}), {0, 0, kMapSize - 1, kMapSize - 1});
}

void RetileAndClassifyCells(CLevelMaps& level, const CCellRect& cells, const CRecomputeOptions& options) {
  for (i32 y = cells.y0; y < cells.y1; ++y) {
    CRetileRow row;
    for (i32 x = cells.x0; x < cells.x1; ++x) {
      // Retiling goes first because it may repaint corners, and classification reads their kinds.
      const i32 span = RetileCell(level, x, y, options, row);
      ClassifyCell(level, x, y, span, options);
    }
  }
}

i32 RecomputeTerrainCells(CLevelMaps& level, const CTerrainLevelParams& params, i32 x0, i32 y0, i32 x1, i32 y1,
                          i32 mode) {
  // Compared before clipping, since RecomputedCells drops the level's last row and column and the
  // clipped rect would no longer match.
  const bool whole = CCellRect{x0, y0, x1, y1} == level.rect;
  const CCellRect area = RecomputedCells(level, x0, y0, x1, y1);
  x0 = area.x0, y0 = area.y0, x1 = area.x1, y1 = area.y1;
  const CCellRect clipped{x0, y0, std::max(x1, x0), std::max(y1, y0)};
  const bool empty = area.IsEmpty();
  if (mode == 1) {
    if (empty) return 0;
    // The single | makes both calls run; || would skip the object marks, as UpdateTunnelLinks
    // answers 1.
    return UpdateTunnelLinks(level, x0, y0, x1, y1) | MarkObjects(level, clipped, 1);
  }
  CRecomputeOptions options;
  options.keepValidTiles = !whole;
  RetileAndClassifyCells(level, area, options);
  // Comes before the water pass, which sets and clears edge bits of its own. The - 1 turns the
  // exclusive upper ends into the inclusive ones expected here.
  i32 result = UpdatePassabilityEdges(level, x0, y0, x1 - 1, y1 - 1);
  ClearDryWater(level, x0, y0, x1, y1);
  UpdateWaterCells(level, params, clipped, options);
  RefineCellKinds(level, x0, y0, x1 - 1, y1 - 1, params.window);
  if (empty) return result;
  result |= RemoveSmallAreas(level, x0, y0, x1 - 1, y1 - 1, params.minimumArea);
  // Marked after the terrain passes, so that structures close their edges on the finished terrain.
  result |= MarkObjects(level, clipped, 0);
  terrainObjects->SettleObjectsInRect(level, clipped, 0);
  return result;
}

void RegisterTerrainAnalysis() { terrainAnalysis.Install(&terrainRecomputation); }
