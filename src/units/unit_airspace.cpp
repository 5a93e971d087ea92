// Airspace bits of the cells under an aircraft's plan.
#include "units/unit_airspace.h"

#include "gamedata/cell_maps.h"
#include "units/unit.h"

// Keeps the flier words of the cells in step with the altitude ranges held by aircraft plans, and
// answers height and level questions about a cell. A plan byte holds two levels, each stored plus
// one; MarkPlanByte undoes that offset and MarkAirspaceLevels sets or clears the bits. Releasing a
// plan walks its step queue from cell to cell and clears with the same routine.
void MarkAirspaceLevels(i32 on, i32 x, i32 y, i32 from, i32 to, i32 margin) {
  if (!IsCellOnMap(x, y)) return;
  i32 lo = (from < to ? from : to) - margin;
  i32 hi = (from < to ? to : from) + margin;
  if (lo < 0) lo = 0;
  if (hi > kTopAltitudeLevel) hi = kTopAltitudeLevel;
  u16& word = cellMaps.flier[CellIndex(x, y)];
  for (i32 level = lo; level <= hi; ++level)
    word = u16(on ? word | (1u << level) : word & ~(1u << level));
}

void ReleaseAirspacePlan(CUnit& unit, i32 x, i32 y, i32 margin) {
  u64 steps = unit.pathSteps;
  // A gap in the plan does not end it: the cells after it are still held.
  for (i32 k = 1; k < 8 && (unit.airLevels >> (8 * k)) != 0; ++k) {
    const u32 levels = u32((unit.airLevels >> (8 * k)) & 0xFF);
    // Three bits of the queue lead to each next cell; they are consumed even for an empty byte, or
    // later cells would be misplaced.
    const i32 d = i32(steps & 7);
    steps >>= 3;
    x += kDirDx[d];
    y += kDirDy[d];
    if (levels != 0) MarkPlanByte(0, x, y, levels, margin);
  }
  unit.airLevels &= 0xFF;
}

bool IsAirPlanWellFormed(u64 airLevels) {
  if ((airLevels >> 56) != 0) return false;
  bool gap = false;
  for (i32 k = 0; k < 7; ++k) {
    const bool held = ((airLevels >> (8 * k)) & 0xFF) != 0;
    if (held && gap) return false;
    gap = gap || !held;
  }
  return true;
}

u16 AirspaceBlocked(i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return 0x7FFF;
  const u32 step = GetElevationStep(x, y);
  // An elevation step of 3 gives 7, so levels 0 to 2 are blocked.
  return u16((cellMaps.flier[CellIndex(x, y)] & 0x7FFF) | ((1u << step) - 1));
}

i32 AltitudeLevelHeight(i32 x, i32 y, i32 level) {
  const i32 base = IsCellOnMap(x, y) ? cellMaps.flight[CellIndex(x, y)] & 0xFFF : 0;
  return 2 * base + 64 * level;
}

i32 LandingLevel(i32 x, i32 y) {
  const i32 step = IsCellOnMap(x, y) ? i32(GetElevationStep(x, y)) : 0;
  return step == 0 ? 0 : step + 1;
}

i32 GroundStepOf(i32 x, i32 y) { return AltitudeLevelHeight(x, y, 0); }

i32 GroundLevelCountOf(i32 x, i32 y) {
  // Equals the ground height divided by 64, rounded down: base 100 is height 200, hence 3 levels.
  return IsCellOnMap(x, y) ? (cellMaps.flight[CellIndex(x, y)] & 0xFE0) / 32 : 0;
}

void MarkPlanByte(i32 on, i32 x, i32 y, u32 levels, i32 margin) {
  // Byte 0x32 with margin 1 covers levels 1 to 2, widened to 0 to 3.
  MarkAirspaceLevels(on, x, y, i32(levels & 15) - 1, i32(levels >> 4) - 1, margin);
}

i32 StandingHeightAt(CUnit& unit, i32 x, i32 y) {
  CMapPos at;
  at.x = u16(x << 8);
  at.y = u16(y << 8);
  at.z = 0;
  CByte3 turn = unit.angles;
  return unit.ConformToTerrain(at, turn, -1, 1, 0, nullptr);
}
