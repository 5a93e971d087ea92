// The altitude tool: eleven brush shapes under the range rule, the crack, the isolated-cell
// test, the fit of the level into the editing range and the one-step undo.
#include "editor/height_brushes.h"

#include <algorithm>
#include <cmath>

#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/generic.h"
#include "terrain_analysis/passability_edges.h"
#include "terrain_analysis/terrain_recompute.h"
#include "units/unit.h"

// Edits altitudes under a brush rectangle. ApplyAltitudeBrush chooses the rule by heightShape, and
// ForEachBrushCorner feeds it each corner with its mask weight. Results that may leave the editing
// range go through WriteBrushAltitude, which clamps one corner or has FitHeightRange clamp the
// level. Objects, water and derived cell data are then refreshed around the stroke.
// heightBrushState carries the undo copy, the picked height and the crack's end from call to call;
// the undo buffer must be allocated for the current level before SnapshotHeights can copy into it.
CHeightBrushState heightBrushState;

void AllocateHeightUndo(const CCellRect& level) {
  // One entry per cell of the level. SnapshotHeights compares this count with the current level
  // before it copies.
  const size_t cells = level.IsEmpty() ? 0 : size_t(level.x1 - level.x0) * size_t(level.y1 - level.y0);
  heightBrushState.undo.assign(cells, 0);
}

// Swapping with an empty vector gives the storage back, where clear() would keep the capacity.
void FreeHeightUndo() { std::vector<u16>().swap(heightBrushState.undo); }

namespace {

constexpr i32 kCrackDepth = 1024;
constexpr i32 kRangeWidth = kHighestEditorAltitude - kLowestEditorAltitude;

CCellRect LevelRect() { return currentWorld ? currentWorld->rect : CCellRect{}; }
i32 AltitudeAt(i32 x, i32 y) { return cellMaps.altitude[CellIndex(x, y)]; }
bool OverflowSet() { return (editorGlobals.flags & kEditorHeightOverflow) != 0; }

// The corners of an inclusive brush rectangle that lie inside the level, with their weight.
template <class F>
void ForEachBrushCorner(const i8* mask, i32 x0, i32 y0, i32 x1, i32 y1, F&& visit) {
  const CCellRect level = LevelRect();
  for (i32 y = y0; y <= y1; ++y)
    for (i32 x = x0; x <= x1; ++x) {
      // Corners outside the level are dropped here, so visitors can index the cell maps without a
      // test of their own.
      if (!level.Contains(x, y)) continue;
      const i32 row = y - y0, column = x - x0;
      // Row and column count from the uncut brush corner, so a brush hanging over the edge keeps
      // its shape: with x0 = -2, cell 0 takes column 2. Corners beyond the mask are still visited,
      // with weight 0.
      const i32 w = (row < kBrushMaskSize && column < kBrushMaskSize) ? mask[row * kBrushMaskSize + column] : 0;
      visit(x, y, w);
    }
}

// The mean altitude of the weighted corners; false when none counts.
bool WeightedMean(const i8* mask, i32 x0, i32 y0, i32 x1, i32 y1, i32& mean) {
  // The weight selects corners but does not scale them: each one with a nonzero weight counts
  // once. When none counts, mean is left as it was.
  i64 sum = 0;
  i32 count = 0;
  ForEachBrushCorner(mask, x0, y0, x1, y1, [&](i32 x, i32 y, i32 w) {
    if (w == 0) return;
    sum += AltitudeAt(x, y);
    ++count;
  });
  if (count == 0) return false;
  mean = i32(sum / count);
  return true;
}

// The subtraction is done in signed arithmetic and floored before the cast, so a low cell cannot
// wrap round to a high altitude.
void LowerCell(i32 x, i32 y) {
  SetEditorAltitude(u16(std::max(AltitudeAt(x, y) - kCrackDepth, kLowestEditorAltitude)), x, y);
}

// Clears the low three bits of the surface value in the 3 by 3 cells around the centre. There is
// no bounds test, so the centre must lie at least one cell inside the level.
void ClearAround(i32 cx, i32 cy) {
  for (i32 y = cy - 1; y <= cy + 1; ++y)
    for (i32 x = cx - 1; x <= cx + 1; ++x)
      currentWorld->SetCellSurface(u8(cellMaps.surface[CellIndex(x, y)] & ~7u), x, y);
}

// The height an object on layer 0 takes when the ground moved by shift.
i32 ShiftedObjectHeight(CGeneric& object, i32 shift) {
  if (object.GetClassId() == kClassUnit) {
    const i32 movement = static_cast<CUnit&>(object).GetMovementClassOfRecord();
    // These two movement classes take the water surface of their cell instead of the shift.
    // FitHeightRange moves the water before the objects, so the value read here is already the new
    // one.
    if (movement == 1 || movement == 2) return WaterSurfaceAt(CellIndex(object.GetCellX(), object.GetCellY()));
  }
  return std::clamp(object.position.Height() + shift, 0, kHighestLevelHeight);
}

void ShiftObjects(const CCellRect& level, i32 shift) {
  // Cells become block numbers through positions of 256 units per cell. The rectangle's upper ends
  // are exclusive, hence the - 1 for the last block.
  for (i32 by = BlockOf(level.y0 << 8); by <= BlockOf((level.y1 - 1) << 8); ++by)
    for (i32 bx = BlockOf(level.x0 << 8); bx <= BlockOf((level.x1 - 1) << 8); ++bx) {
      const i32 block = BlockIndex(bx, by);
      if (!blockGrid[block]) continue;
      WalkBlockList(block, [&](CObjectBase* base) {
        CGeneric* object = dynamic_cast<CGeneric*>(base);
        if (!object || object->position.Layer() != 0) return;
        CMapPos moved = object->position;
        // Replaces the height bits of z and keeps the others.
        moved.z = u16((moved.z & ~kHeightMask) | ShiftedObjectHeight(*object, shift));
        object->SetPosition(moved, object->angles, 0);
      });
    }
}

}  // namespace

// The range rule: a result beyond a tested limit is clamped while the overflow bit is set;
// otherwise the whole level is clamped and this corner keeps its altitude.
void CEditorInterface::WriteBrushAltitude(i32 v, i32 x, i32 y, bool testHigh, bool testLow) {
  // The caller names the limits that count. Raising strokes test the upper one alone, so a corner
  // still below the lower limit can be raised step by step without setting off the clamp of the
  // whole level.
  const bool high = testHigh && v > kHighestEditorAltitude, low = testLow && v < kLowestEditorAltitude;
  if (high || low) {
    if (!OverflowSet()) {
      FitHeightRange(2);
      return;
    }
    v = high ? kHighestEditorAltitude : kLowestEditorAltitude;
  }
  // An untested limit still never wraps round the 16-bit altitude.
  SetEditorAltitude(u16(std::clamp(v, 0, 0xFFFF)), x, y);
}

// The rectangle includes x1 and y1. Direction 1 is the primary stroke and 2 the secondary, which
// for many shapes is the reverse; with 0 the refresh at the end is skipped.
void CEditorInterface::ApplyAltitudeBrush(i32 x0, i32 y0, i32 x1, i32 y1, i32 direction) {
  if (!currentWorld) return;
  const CCellRect level = LevelRect();
  const bool primary = direction == 1, secondary = direction == 2;
  switch (heightShape) {
    case kHeightSmooth:
    case kHeightCone:
    case kHeightRandom:
    case kHeightFlat:
      if (!primary && !secondary) break;
      ForEachBrushCorner(brushMask, x0, y0, x1, y1, [&](i32 x, i32 y, i32 w) {
        const i32 h = AltitudeAt(x, y);
        if (primary) WriteBrushAltitude(h + w, x, y, true, false);
        else WriteBrushAltitude(h - w, x, y, false, true);
      });
      break;
    case kHeightMinMax: {
      if (!primary && !secondary) break;
      // Both start values lie outside the 16-bit altitudes, so the first weighted corner replaces
      // them. The primary stroke levels to the highest corner, the secondary to the lowest.
      i32 m = primary ? -100 : 1000000;
      ForEachBrushCorner(brushMask, x0, y0, x1, y1, [&](i32 x, i32 y, i32 w) {
        if (w != 0) m = primary ? std::max(m, AltitudeAt(x, y)) : std::min(m, AltitudeAt(x, y));
      });
      ForEachBrushCorner(brushMask, x0, y0, x1, y1, [&](i32 x, i32 y, i32 w) {
        if (w != 0) SetEditorAltitude(u16(m), x, y);
      });
      break;
    }
    case kHeightAverage: {
      if (direction == 0) break;
      // The share of the way each corner moves towards the mean of its four neighbours. Force 10
      // gives 0.23, so a corner at 1000 with a neighbour mean of 1200 goes to about 1046.
      const float k = float(heightForce) * 0.036f - 0.13f;
      struct Pending { i32 x, y, v; };
      // Results are collected before any is written, so each mean is taken from the altitudes
      // before the stroke and the visiting order has no effect on it.
      std::vector<Pending> pending;
      ForEachBrushCorner(brushMask, x0, y0, x1, y1, [&](i32 x, i32 y, i32 w) {
        if (w == 0) return;
        const i32 h = AltitudeAt(x, y);
        // At the level's border the corner's own altitude stands in for the neighbour that does
        // not exist.
        const i32 up = y > level.y0 ? AltitudeAt(x, y - 1) : h, down = y < level.y1 - 1 ? AltitudeAt(x, y + 1) : h;
        const i32 left = x > level.x0 ? AltitudeAt(x - 1, y) : h, right = x < level.x1 - 1 ? AltitudeAt(x + 1, y) : h;
        const i32 a = (up + down + left + right) / 4;
        pending.push_back({x, y, i32(float(a - h) * k + float(h))});
      });
      for (const Pending& p : pending) WriteBrushAltitude(p.v, p.x, p.y, true, true);
      break;
    }
    case kHeightEnlarge: {
      if (!primary && !secondary) break;
      i32 m = 0;
      // The mean is fixed before the first write, so all corners are compared with the same value.
      if (!WeightedMean(brushMask, x0, y0, x1, y1, m)) break;
      ForEachBrushCorner(brushMask, x0, y0, x1, y1, [&](i32 x, i32 y, i32 w) {
        if (w == 0) return;
        const i32 h = AltitudeAt(x, y);
        // With a mean of 500 and weight 10, a corner at 520 goes to 530 on the primary stroke and
        // to 510 on the secondary. A corner equal to the mean stays.
        const i32 away = h < m ? -w : h > m ? w : 0;
        WriteBrushAltitude(h + (primary ? away : -away), x, y, true, true);
      });
      break;
    }
    case kHeightPassable:
      if (!primary) break;
      ForEachBrushCorner(brushMask, x0, y0, x1, y1, [&](i32 x, i32 y, i32 w) {
        // The weight is centred on 100: 130 raises the corner by 30, 70 lowers it by 30.
        if (w != 0) WriteBrushAltitude(AltitudeAt(x, y) + w - 100, x, y, true, true);
      });
      // CheckAreaPassable reads the edge bits, so they must be brought up to date with the new
      // altitudes first. If the test fails, the opposite step is applied.
      UpdatePassabilityEdges(*currentWorld, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
      if (!CheckAreaPassable(CellsThrough(x0 - 1, y0 - 1, x1 + 1, y1 + 1)))
        ForEachBrushCorner(brushMask, x0, y0, x1, y1, [&](i32 x, i32 y, i32 w) {
          if (w != 0) WriteBrushAltitude(AltitudeAt(x, y) - w + 100, x, y, true, true);
        });
      break;
    case kHeightConstant: {
      i32& picked = heightBrushState.pickedHeight;
      if (secondary) {
        // The secondary stroke picks a height that later primary strokes paint. The -1 of a failed
        // pick makes them do nothing.
        if (!WeightedMean(brushMask, x0, y0, x1, y1, picked)) picked = -1;
        break;
      }
      if (!primary || picked <= 0) break;
      if (picked < kLowestEditorAltitude || picked > kHighestEditorAltitude) {
        if (OverflowSet()) picked = std::clamp(picked, kLowestEditorAltitude, kHighestEditorAltitude);
        else FitHeightRange(2);
      }
      ForEachBrushCorner(brushMask, x0, y0, x1, y1, [&](i32 x, i32 y, i32 w) {
        if (w != 0) SetEditorAltitude(u16(std::min(picked, 0xFFFF)), x, y);
      });
      break;
    }
    case kHeightCrack: ApplyCrackBrush(CellsThrough(x0, y0, x1, y1), direction); break;
    case kHeightNormalize:
      NormalizeSlopes(Intersect(CCellRect{x0, y0, x1, y1}, level), 0, kSlopeTolerance);
      break;
    default: break;
  }
  if (direction == 0) return;
  // One cell of margin on each side, with exclusive upper ends: a brush over 10..12 gives 9..14,
  // which covers cells 9 to 13.
  CCellRect r = Intersect(CCellRect{x0 - 1, y0 - 1, x1 + 2, y1 + 2}, level);
  if (r.IsEmpty()) return;
  ReseatObjects(r);
  r = Intersect(r, level);
  RefillWater(r);
  RecomputeCells(r, kRecomputeAfterHeights);
}

void CEditorInterface::ApplyCrackBrush(CCellRect r, i32 direction) {
  if (!currentWorld) return;
  const CCellRect level = LevelRect();
  const i32 cx = r.x0 + heightSize / 2, cy = r.y0 + heightSize / 2;
  // The strict comparisons keep the 3 by 3 cells around the centre inside the level, because the
  // loops below index them untested.
  if (!(level.x0 < cx && cx < level.x1 - 1 && level.y0 < cy && cy < level.y1 - 1)) return;
  i32& ex = heightBrushState.crackEndX;
  i32& ey = heightBrushState.crackEndY;
  // The secondary stroke starts a crack: it lowers one cell and records it as the end to continue
  // from.
  if (direction == 2) {
    ClearAround(cx, cy);
    LowerCell(cx, cy);
    ex = cx;
    ey = cy;
    return;
  }
  if (direction != 1) return;
  i32 sum = 0;
  for (i32 y = cy - 1; y <= cy + 1; ++y)
    for (i32 x = cx - 1; x <= cx + 1; ++x) sum += AltitudeAt(x, y);
  const i32 mean = sum / 9;
  i32 deep = 0;
  for (i32 y = cy - 1; y <= cy + 1; ++y)
    for (i32 x = cx - 1; x <= cx + 1; ++x) deep += AltitudeAt(x, y) < mean - kCrackDepth ? 1 : 0;
  // Two cells more than the crack depth below the mean of the nine stop the stroke, so going over
  // a crack does not keep deepening it. Seven cells at 4000 and two at 1000 have the mean 3333 and
  // the limit 2309, so both count.
  if (deep >= 2) return;
  i32 dx = cx - ex, dy = cy - ey;
  // An end more than two cells away is not joined, and the stroke cuts at the centre alone.
  if (std::abs(dx) > 2 || std::abs(dy) > 2) dx = dy = 0;
  i32 px = cx, py = cy;
  if (std::abs(dx) > 1 || std::abs(dy) > 1) {
    // Bridges a gap of two cells: from an end at 10 to a centre at 12, px is 11. This cell is
    // lowered first, because the centre's depth is measured from it below.
    px = cx + (ex - cx) / 2;
    py = cy + (ey - cy) / 2;
    LowerCell(px, py);
    ClearAround(px, py);
  }
  ClearAround(cx, cy);
  SetEditorAltitude(u16(std::max(AltitudeAt(px, py) - kCrackDepth, kLowestEditorAltitude)), cx, cy);
  ex = px;
  ey = py;
}

i32 CEditorInterface::CheckAreaPassable(CCellRect r) const {
  const CCellRect level = LevelRect();
  // r's upper ends are exclusive: the inclusive cut x0L + 1 .. x1L - 1 ends at x1L exclusive.
  r = Intersect(r, CCellRect{level.x0 + 1, level.y0 + 1, level.x1, level.y1});
  // The passage edges are the low byte's bits of the cell words.
  const u32* flags = cellMaps.cellWords;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      // A cell has eight edges, but its own word holds just four. The others are read from the
      // neighbours to the east, south, south-east and south-west, and count as 0 off the map.
      const u32 own = flags[CellIndex(x, y)] & (kEdgeNorth | kEdgeWest | kEdgeNorthWest | kEdgeNorthEast);
      const u32 east = IsCellOnMap(x + 1, y) ? flags[CellIndex(x + 1, y)] & kEdgeWest : 0;
      const u32 south = IsCellOnMap(x, y + 1) ? flags[CellIndex(x, y + 1)] & kEdgeNorth : 0;
      const u32 southEast = IsCellOnMap(x + 1, y + 1) ? flags[CellIndex(x + 1, y + 1)] & kEdgeNorthWest : 0;
      const u32 southWest = IsCellOnMap(x - 1, y + 1) ? flags[CellIndex(x - 1, y + 1)] & kEdgeNorthEast : 0;
      // One cell without any edge bit fails the whole area. An area that is empty after the cut
      // passes.
      if (!(own | east | south | southEast | southWest)) return 0;
    }
  return 1;
}

// Mode 2 clamps each altitude where it is and leaves water and objects alone. The other modes
// shift the whole level to the middle of the editing range; mode 1 does so even when the level
// already fits.
i32 CEditorInterface::FitHeightRange(i32 mode) {
  if (!currentWorld) return 0;
  const CCellRect level = LevelRect();
  if (mode == 2) {
    for (i32 y = level.y0; y < level.y1; ++y)
      for (i32 x = level.x0; x < level.x1; ++x) {
        const i32 h = AltitudeAt(x, y);
        if (h < kLowestEditorAltitude || h > kHighestEditorAltitude)
          SetEditorAltitude(u16(std::clamp(h, kLowestEditorAltitude, kHighestEditorAltitude)), x, y);
      }
    return 1;
  }
  i32 lo = 0xFFFF, hi = 0;
  for (i32 y = level.y0; y < level.y1; ++y)
    for (i32 x = level.x0; x < level.x1; ++x) {
      lo = std::min(lo, AltitudeAt(x, y));
      hi = std::max(hi, AltitudeAt(x, y));
    }
  if (level.IsEmpty()) return 0;
  if (mode != 1 && kLowestEditorAltitude <= lo && hi <= kHighestEditorAltitude) return 0;
  editorGlobals.flags &= ~kEditorHeightOverflow;
  // The room left over once the level's span is placed in the range. With none left, the overflow
  // bit is set, and WriteBrushAltitude then clamps single corners instead of the level.
  i32 slack = kRangeWidth - (hi - lo);
  if (slack < 1) {
    slack = 0;
    editorGlobals.flags |= kEditorHeightOverflow;
  }
  // Puts half the slack below the lowest cell. In a range 10000 wide, a span of 3000 leaves 7000,
  // so the lowest cell lands 3500 above the lower limit and the highest 3500 below the upper.
  const i32 shift = slack / 2 - lo + kLowestEditorAltitude;
  for (i32 y = level.y0; y < level.y1; ++y)
    for (i32 x = level.x0; x < level.x1; ++x) {
      SetEditorAltitude(u16(std::clamp(AltitudeAt(x, y) + shift, kLowestEditorAltitude, kHighestEditorAltitude)), x, y);
      // A water surface of 0 is skipped and stays 0, whatever the shift.
      if (const i32 water = WaterSurfaceAt(CellIndex(x, y)))
        currentWorld->SetCellLevelHeight(u16(std::clamp(water + shift, 0, kHighestLevelHeight)), x, y);
    }
  if (shift == 0) return 0;
  // The sea level goes to the middle of the shifted span.
  currentWorld->SetSeaLevel(u16(std::min((hi - lo) / 2 + shift + lo, kHighestEditorAltitude)));
  ShiftObjects(level, shift);
  return 1;
}

// Restore 0 saves and any other value writes back; mode 0 stands for the current tool. Altitudes
// and water surfaces share one buffer, so a restore must use the mode of the save before it.
void CEditorInterface::SnapshotHeights(i32 restore, i32 mode) {
  if (!currentWorld) return;
  if (mode == 0) mode = toolMode;
  const CCellRect level = LevelRect();
  std::vector<u16>& copy = heightBrushState.undo;
  // A buffer of another size does not belong to this level's cells, so the copy is skipped.
  const bool sized = !level.IsEmpty() && copy.size() == size_t(level.x1 - level.x0) * size_t(level.y1 - level.y0);
  if (sized && (mode == kToolAltitudes || mode == kToolWater)) {
    size_t i = 0;
    for (i32 y = level.y0; y < level.y1; ++y)
      for (i32 x = level.x0; x < level.x1; ++x, ++i) {
        const i32 cell = CellIndex(x, y);
        if (restore == 0) copy[i] = mode == kToolAltitudes ? cellMaps.altitude[cell] : WaterSurfaceAt(cell);
        else if (mode == kToolAltitudes) SetEditorAltitude(copy[i], x, y);
        else currentWorld->SetCellLevelHeight(copy[i], x, y);
      }
  }
  // Restore 1 also refreshes the cell maps of the whole level, even when the copy was skipped.
  if (restore == 1) currentWorld->UpdateCellMapsInRect(level, 0, 1);
}
