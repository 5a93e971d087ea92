// Airspace bits of the cells under an aircraft's plan.
#include "units/unit_airspace.h"

#include "gamedata/cell_maps.h"
#include "units/unit.h"

namespace {

constexpr i32 kTopAltitudeLevel = 14;

}  // namespace

void MarkAirspaceLevels(i32 on, i32 x, i32 y, i32 from, i32 to) {
  if (!IsCellOnMap(x, y)) return;
  if (from > to) {
    const i32 swap = from;
    from = to;
    to = swap;
  }
  if (from < 0) from = 0;
  if (to > kTopAltitudeLevel) to = kTopAltitudeLevel;
  u16& word = cellMaps.flier[CellIndex(x, y)];
  for (i32 level = from; level <= to; ++level)
    word = u16(on ? word | (1u << level) : word & ~(1u << level));
}

void ReleaseAirspacePlan(CUnit& unit) {
  i32 x = unit.GetCellX();
  i32 y = unit.GetCellY();
  u64 steps = unit.pathSteps;
  for (i32 k = 1; k < 8; ++k) {
    const u32 levels = u32((unit.airLevels >> (8 * k)) & 0xFF);
    if (levels == 0) break;
    const i32 d = i32(steps & 7);
    steps >>= 3;
    x += kDirDx[d];
    y += kDirDy[d];
    MarkAirspaceLevels(0, x, y, i32(levels & 15) - 1, i32(levels >> 4) - 1);
  }
}
