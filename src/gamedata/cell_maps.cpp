// The global cell and block maps, and the rebuild and rectangle update of a world's part.
#include "gamedata/cell_maps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/cell_word.h"
#include "gamedata/level_services.h"
#include "gamedata/path_regions.h"
#include "gamedata/session_state.h"
#include "gamedata/terrain_queries.h"

CCellMaps cellMaps;

namespace {

void AdvanceProgress(i32 step) { loadingProgress->AdvanceLoadingProgress(step); }

i32 CurrentGameMode() { return sessionState->GameMode(); }

template <class T>
void ZeroRows(T* map, const CCellRect& r) {
  // The rows of a rectangle are not adjacent in the map, so each is cleared alone. The rectangle
  // must not be empty: a negative width would turn into a huge size.
  for (i32 y = r.y0; y < r.y1; ++y)
    std::memset(static_cast<void*>(map + CellIndex(r.x0, y)), 0, sizeof(T) * std::size_t(r.x1 - r.x0));
}

// Heights beyond 12 bits would run into the height class.
u16 FlightEntry(i32 height, u32 heightClass) {
  // The low 12 bits hold half of the height plus 384, the top 4 the class. Height 2048 with class
  // 3 gives 1216 | 0x3000, which is 0x34C0.
  return u16(std::min((height + 384) >> 1, 0xFFF) | heightClass << 12);
}

void RecomputeFlightMap(const CLevelMaps& level, const CCellRect& rect) {
  const CCellRect& L = level.rect;
  // Each entry averages the 5 x 5 cells around it, so a changed height reaches entries up to two
  // cells outside rect.
  const CCellRect wide = Intersect(rect.Grown(2), L);
  if (wide.IsEmpty()) return;
  // Standing heights of the widened rect and two cells around it, each computed once, and
  // summed tables of the heights inside the level's inner band and of their count: a cell's
  // 5 x 5 average counts the cell's own height for every neighbour outside that band.
  const i32 ox = wide.x0 - 2;
  const i32 oy = wide.y0 - 2;
  const i32 stride = wide.x1 - wide.x0 + 4;
  const i32 rows = wide.y1 - wide.y0 + 4;
  std::vector<u16> heights(std::size_t(stride) * std::size_t(rows));
  // One extra row and column of zeros in front let the sums below read the entry to the left and
  // above without an edge test.
  const std::size_t sumStride = std::size_t(stride) + 1;
  std::vector<i32> insideSum(sumStride * std::size_t(rows + 1));
  std::vector<i32> insideCount(sumStride * std::size_t(rows + 1));
  for (i32 r = 0; r < rows; ++r)
    for (i32 c = 0; c < stride; ++c) {
      const i32 x = ox + c, y = oy + r;
      const u16 h = GetCellStandingHeight(x, y);
      heights[std::size_t(r * stride + c)] = h;
      // Only the level's outermost ring of cells, and what lies beyond it, is outside.
      const bool inside = L.x0 < x && x < L.x1 - 1 && L.y0 < y && y < L.y1 - 1;
      const std::size_t at = std::size_t(r + 1) * sumStride + std::size_t(c + 1);
      // The sum above and the sum to the left both contain the part up and to the left, so that is
      // taken off once.
      insideSum[at] = (inside ? h : 0) + insideSum[at - 1] + insideSum[at - sumStride] - insideSum[at - sumStride - 1];
      insideCount[at] = (inside ? 1 : 0) + insideCount[at - 1] + insideCount[at - sumStride] -
                        insideCount[at - sumStride - 1];
    }
  auto H = [&](i32 x, i32 y) { return i32(heights[std::size_t((y - oy) * stride + (x - ox))]); };
  // The sum of a table over the 5 x 5 cells around (x, y).
  auto Box = [&](const std::vector<i32>& table, i32 x, i32 y) {
    // The far corners are exclusive, hence + 3 for a box that ends at x + 2.
    const std::size_t c0 = std::size_t(x - 2 - ox), c1 = std::size_t(x + 3 - ox);
    const std::size_t r0 = std::size_t(y - 2 - oy), r1 = std::size_t(y + 3 - oy);
    return table[r1 * sumStride + c1] - table[r0 * sumStride + c1] - table[r1 * sumStride + c0] +
           table[r0 * sumStride + c0];
  };
  for (i32 y = wide.y0; y < wide.y1; ++y)
    for (i32 x = wide.x0; x < wide.x1; ++x) {
      u16& entry = cellMaps.flight[CellIndex(x, y)];
      // The two outermost rings get class 15, which the air flood never enters, and their plain
      // altitude instead of an average.
      if (!(L.x0 + 1 < x && x < L.x1 - 2 && L.y0 + 1 < y && y < L.y1 - 2)) {
        entry = FlightEntry(cellMaps.altitude[CellIndex(x, y)], 15);
        continue;
      }
      const i32 h = H(x, y);
      // At x = L.x0 + 2, away from the other edges, the box takes in the outermost column, so 20
      // cells are summed from the table and the other 5 count as h.
      const i32 sum = Box(insideSum, x, y) + (25 - Box(insideCount, x, y)) * h;
      i32 avg = sum / 25;
      // The average may lie at most 96 below the cell's own height: with h 1000 and an average of
      // 850 the entry uses 904.
      if (avg < h - 96) avg = h - 96;
      // Division truncates towards zero, so 63 below to 63 above the sea all give 0, and there
      // only a cell higher than its average gets class 3. From 64 above it is class 3 regardless,
      // from 64 below class 1.
      const i32 aboveSea = (h - i32(level.seaLevel)) / 64;
      u32 heightClass = 1;
      if (aboveSea >= 0 && (h > avg || aboveSea != 0)) heightClass = 3;
      entry = FlightEntry(avg, heightClass);
    }
}

}  // namespace

CCellRect Intersect(const CCellRect& a, const CCellRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

CCellRect ClampToMap(const CCellRect& r) {
  return {std::clamp(r.x0, 0, kMapSize), std::clamp(r.y0, 0, kMapSize),
          std::clamp(r.x1, 0, kMapSize), std::clamp(r.y1, 0, kMapSize)};
}

u32 GetElevationStep(i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return 0;
  // Two cells share a byte: an even x has the low half, an odd x the high half. Cell (5, 0) is the
  // high half of byte 2.
  const u8 byte = cellMaps.elevationSteps[y * (kMapSize / 2) + x / 2];
  return (x & 1) ? byte >> 4 : byte & 15;
}

void SetElevationStep(i32 x, i32 y, u32 step) {
  if (!IsCellOnMap(x, y)) return;
  u8& byte = cellMaps.elevationSteps[y * (kMapSize / 2) + x / 2];
  byte = (x & 1) ? u8((byte & 0x0F) | (step & 15) << 4) : u8((byte & 0xF0) | (step & 15));
}

i32 CLevelMaps::RebuildCellMaps(u32 flags) {
  // Must come first, since UpdateCellMapsInRect returns at once while this flag is set.
  levelFlags &= ~kLevelUpdatesSuspended;
  const CCellRect r = ClampToMap(rect);
  if ((flags & kRebuildReset) && !r.IsEmpty()) {
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x) {
        const i32 i = CellIndex(x, y);
        // Only a cell with a layer-1 floor piece starts with the floor bit and the default floor
        // height. The tile bytes, altitudes and surfaces are left as they are, because the
        // recomputation starts from them.
        if (cellMaps.tile[i] < kTileNone) {
          cellMaps.cellWords[i] = kCellWordLayer1Floor;
          cellMaps.floor[1][i] = kEmptyGroundHeight;
        } else {
          cellMaps.cellWords[i] = 0;
        }
      }
    // Runs after the loop above so that border words replace the fresh ones. With a width of 16
    // and a rectangle of x 0 to 100, columns 0 to 15 and 84 to 99 become border. A negative width
    // counts as none.
    const i32 b = std::max(borderWidth, 0);
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x)
        if (y < r.y0 + b || y >= r.y1 - b || x < r.x0 + b || x >= r.x1 - b)
          cellMaps.cellWords[CellIndex(x, y)] = kCellWordBorder;
    ZeroRows(cellMaps.flight, r);
    ZeroRows(cellMaps.flier, r);
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x) SetElevationStep(x, y, 0);
    ZeroRows(cellMaps.squadPresence[0], r);
    ZeroRows(cellMaps.squadPresence[1], r);
    ZeroRows(cellMaps.cellFlags, r);
    for (auto& regionMap : cellMaps.regions) ZeroRows(regionMap, r);
    ZeroRows(cellMaps.tileChoice, r);
    // Blocks are cleared whole even if the rectangle covers only part of them: x 6 to 10
    // (exclusive) clears block columns 1 and 2, which span cells 4 to 11.
    for (i32 by = r.y0 / 4; by <= (r.y1 - 1) / 4; ++by)
      for (i32 bx = r.x0 / 4; bx <= (r.x1 - 1) / 4; ++bx) {
        const i32 block = BlockIndex(bx, by);
        std::memset(cellMaps.blockPlayerCounters[block], 0, sizeof(cellMaps.blockPlayerCounters[block]));
        cellMaps.blockPlayerMask[block] = 0;
        cellMaps.cover[block] = 0;
      }
  }
  if (!(flags & kRebuildSkipRecompute)) {
    // The tiles of a level's uniform cells are drawn among their variants, and the drawn
    // variant sets the cell's diagonal and so its ground: a start, a load and every peer must
    // tile the same level alike, whatever the editor's state drew before.
    randomBank[kRandomEditor] = kLevelTilingSeed;
    // Passing rect itself makes area equal to rect, so the shading is recomputed in every game
    // mode.
    UpdateCellMapsInRect(rect, 0, 0);
    UpdateCellMapsInRect(rect, 1, 0);
  }
  // Set only now, after the updates above have run.
  if (flags & kRebuildKeepSuspended) levelFlags |= kLevelUpdatesSuspended;
  return 1;
}

i32 CLevelMaps::UpdateCellMapsInRect(const CCellRect& area, i32 layer, i32 force, ESectorRebuild sectors) {
  if (levelFlags & kLevelUpdatesSuspended) return 1;
  const CCellRect inside = Intersect(ClampToMap(area), ClampToMap(rect));
  bool changed = false;
  if (!inside.IsEmpty()) changed = terrainAnalysis->RecomputeTerrainCells(*this, inside, layer);
  AdvanceProgress(8);
  // force overrides the caller's choice of sectors, but even then sectors are rebuilt only if the
  // passability changed.
  if (changed) UpdatePathSectors(*this, inside, layer, force ? kRebuildEverySector : sectors);
  AdvanceProgress(9);
  if (layer == 0) {
    // Not tied to changed: heights can move the flight map while passability stays the same.
    RecomputeFlightMap(*this, ClampToMap(area));
    AdvanceProgress(10);
  }
  // Outside the editor, an update of part of the level leaves the shading alone unless forced; the
  // shade texture is refreshed only when forced.
  if (CurrentGameMode() == kGameModeEditor || area == rect || force) {
    terrainShading->RecomputeShading(*this, area, layer);
    if (force && layer == 0) UpdateShadeTextureRect(area, 0);
  }
  if (miniMapView->ShowsLevel(*this))
    miniMapView->RedrawArea(area.x0, area.y0, area.x1, area.y1, layer, 1);
  if (layer == 0) AdvanceProgress(11);
  return 1;
}

i32 CLevelMaps::UpdateShadeTextureRect(const CCellRect& area, i32 layer) {
  if (layer == 0 && (levelFlags & kLevelShadeTexture) && hasShadeTexture)
    terrainShading->RefreshShadeTexture(*this, area);
  return 1;
}

void CLevelMaps::MakeSquare() {
  if (CurrentGameMode() != kGameModeEditor) return;
  if (rect.x0 < 0 || rect.y0 < 0 || rect.x1 <= rect.x0 || rect.y1 <= rect.y0 || rect.y1 > kMapSize) return;
  const i32 height = rect.y1 - rect.y0;
  // A level at least as wide as it is tall is left alone.
  if (rect.x1 - rect.x0 >= height) return;
  // Growth stops at the map's right edge, so a level that starts far to the right may stay
  // narrower than its height.
  const i32 newX1 = std::min(rect.x0 + height, kMapSize);
  const i32 last = rect.x1 - 1;
  for (i32 y = rect.y0; y < rect.y1; ++y) {
    // Each new cell repeats the last column of its own row. A level 64 wide and 96 tall at the
    // origin fills columns 64 to 95 from column 63.
    const i32 from = CellIndex(last, y);
    for (i32 x = rect.x1; x < newX1; ++x) {
      const i32 to = CellIndex(x, y);
      cellMaps.altitude[to] = cellMaps.altitude[from];
      cellMaps.floor[0][to] = cellMaps.altitude[from];
      cellMaps.floor[1][to] = cellMaps.floor[1][from];
      cellMaps.surface[to] = cellMaps.surface[from];
      cellMaps.cellValue[to] = cellMaps.cellValue[from];
      cellMaps.tile[to] = cellMaps.tile[from];
      cellMaps.heightLayer[to] = cellMaps.heightLayer[from];
      cellMaps.tileChoice[to] = cellMaps.tileChoice[from];
      cellMaps.cellWords[to] = 0;
      cellMaps.cellFlags[to] = 0;
      cellMaps.squadPresence[0][to] = 0;
      cellMaps.squadPresence[1][to] = 0;
    }
  }
  // The hook runs while rect still has the old width.
  OnMadeSquare(height);
  rect.x1 = newX1;
  // rect must be widened first, because the rebuild works on it. Without kRebuildReset the copied
  // layer-1 floor heights and tile choices are not wiped before the recomputation.
  RebuildCellMaps(0);
}

namespace {

void RedrawCell(const CLevelMaps& level, i32 x, i32 y, i32 kind, i32 layer) {
  if (miniMapView->ShowsLevel(level)) miniMapView->RedrawCell(x, y, kind, layer);
}

}  // namespace

void CLevelMaps::SetCellValue(u8 value, i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return;
  cellMaps.cellValue[CellIndex(x, y)] = value;
  RedrawCell(*this, x, y, 4, 0);
}

void CLevelMaps::SetCellAltitude(u16 value, i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return;
  // Only the altitude is written; the flight map keeps its old entries until UpdateCellMapsInRect
  // runs over the area.
  cellMaps.altitude[CellIndex(x, y)] = value;
  RedrawCell(*this, x, y, 2, 0);
}

void CLevelMaps::SetCellFlagBit(i32 x, i32 y, i32 bit, i32 on) {
  // Bit 0 is the passage bit of the cell word and bit 1 its layer-1 floor; 13 reaches the word's
  // top bit, 31.
  if (!IsCellOnMap(x, y) || bit < 0 || bit > 13) return;
  u32& word = cellMaps.cellWords[CellIndex(x, y)];
  const u32 mask = 1u << (18 + bit);
  word = on ? (word | mask) : (word & ~mask);
  RedrawCell(*this, x, y, 1, bit);
}

void CLevelMaps::SetCellFlags(u32 value, i32 x, i32 y, i32 k) {
  if (!IsCellOnMap(x, y) || k < 0 || k > 13) return;
  u32& word = cellMaps.cellWords[CellIndex(x, y)];
  // k 0 replaces the cell kind. Any other k addresses the same bit as SetCellFlagBit, but by
  // value: 0 and 1 set it, 2 and up clear it.
  if (k == 0) {
    word = WithCellKind(word, value);
  } else {
    const u32 mask = 1u << (18 + k);
    word = value < 2 ? (word | mask) : (word & ~mask);
  }
  RedrawCell(*this, x, y, 1, k);
}

void CLevelMaps::SetCellSurface(u8 value, i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return;
  u8& byte = cellMaps.surface[CellIndex(x, y)];
  // Only the low three bits are replaced; the upper five keep what they held.
  byte = u8((byte & 0xF8) | (value & 7));
  RedrawCell(*this, x, y, 8, 0);
}

void CLevelMaps::SetCellLevelHeight(u16 value, i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return;
  u16& entry = cellMaps.heightLayer[CellIndex(x, y)];
  // Bits outside kHeightMask stay as they were.
  entry = u16((entry & ~kHeightMask) | (value & kHeightMask));
  RedrawCell(*this, x, y, 2, 0);
}
