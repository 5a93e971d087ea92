// Ramp corners of a bridge end.
#include "units/bridge_ramps.h"

#include <algorithm>
#include <utility>

#include "units/construction_cells.h"

namespace {

// Turns a bridge end of one or two head cells into terrain corners: PlanRampCorners orders the
// heads, walks the corner line across the bridge, and RampCorner packs each height change with its
// step.
constexpr i32 kWaterCornerDepth = 32;

CTerrainCell RampCorner(i32 x, i32 y, u8 profile, i32 total) {
  CTerrainCell cell;
  cell.x = u8(x);
  cell.y = u8(y);
  cell.profile = profile;
  cell.total = total;
  cell.step = TerrainStepOf(total, kRampWorkTicks);
  return cell;
}

}  // namespace

bool PlanRampCorners(const CRampEnd& end, i32 deckHeight, CTerrainCellArray& cells, CCellRect* rect) {
  if (end.side < 0 || end.side > 3 || end.headCount < 1 || end.headCount > 2) return false;
  const bool alongY = end.side < 2;
  CMapPos first = end.heads[0];
  bool planFirst = end.planHead[0], planLast = end.headCount == 2 ? end.planHead[1] : end.planHead[0];
  // The lower head comes first and the plan flags swap with it, so corner k counts upwards.
  if (end.headCount == 2 && (alongY ? end.heads[1].x < first.x : end.heads[1].y < first.y)) {
    first = end.heads[1];
    std::swap(planFirst, planLast);
  }
  // The land and water edges of the heads, as a line of corners across the bridge.
  const i32 landOffset = (end.side == 1 || end.side == 3) ? 1 : 0;
  // For side 0 and a head at y 20, land corners lie at y 20 and water corners at 21; side 1
  // reverses them.
  const i32 waterOffset = 1 - landOffset;
  const i32 corners = end.headCount + 1;
  bool any = false;
  i32 x0 = 0x7FFF, y0 = 0x7FFF, x1 = -0x7FFF, y1 = -0x7FFF;
  for (i32 k = 0; k < corners; ++k) {
    const bool planned = k == 0 ? planFirst : k == corners - 1 ? planLast : (planFirst || planLast);
    if (!planned) continue;
    const i32 lx = alongY ? first.x + k : first.x + landOffset;
    const i32 ly = alongY ? first.y + landOffset : first.y + k;
    const i32 wx = alongY ? lx : first.x + waterOffset;
    const i32 wy = alongY ? first.y + waterOffset : ly;
    cells.Add(RampCorner(lx, ly, 1, deckHeight - AltitudeAt(lx, ly)));
    const i32 water = AltitudeAt(wx, wy);
    // With the deck at 200 the limit is 168: water at 180 adds a cell with total -12, water at 150
    // adds none.
    if (water > deckHeight - kWaterCornerDepth)
      cells.Add(RampCorner(wx, wy, 2, deckHeight - kWaterCornerDepth - water));
    any = true;
    x0 = std::min(x0, lx), y0 = std::min(y0, ly), x1 = std::max(x1, lx), y1 = std::max(y1, ly);
  }
  if (any && rect) *rect = {x0 - 3, y0 - 3, x1 + 4, y1 + 4};
  return any;
}
