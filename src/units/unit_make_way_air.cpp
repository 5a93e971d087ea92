// Make-way in the air: a flyer climbs into the next free altitude levels over its cell (taking
// off when it stands landed), or drifts along a fixed probe to a cell with room above it.
#include <bit>

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "units/make_way_air.h"
#include "units/step_queue.h"
#include "units/unit_airspace.h"
#include "units/unit_rest.h"
#include "units/unit_motion_values.h"

namespace {

constexpr i32 kAltitudeLevels = 15;
constexpr i32 kAirMoveTicks = 10;
constexpr i32 kNoLift = 12;
constexpr i32 kDeepestProbe = -5;
constexpr i32 kNoRelief = 0x7FFFFFFF;
constexpr i32 kClimbCode = 9;
constexpr i32 kPartnerWaitTicks = 20;

i32 AltitudeOf(const CUnit& unit) { return i32(unit.airLevels & 15); }

// Levels below 0 read as free and levels from 15 up as held, so no climb can pass the top. Off the
// map, levels 0 to 14 read as free, so callers that need a real cell check that themselves.
bool IsLevelHeld(i32 x, i32 y, i32 level) {
  if (level < 0) return false;
  if (level >= kAltitudeLevels) return true;
  return IsCellOnMap(x, y) && ((cellMaps.flier[CellIndex(x, y)] >> level) & 1);
}

// A unit without a player, or whose player has no valid world index, takes the wind of the current
// world. No world at all counts as no wind.
i32 WindOf(CUnit& unit) {
  const i32 index = unit.player ? unit.player->GetWorldIndex() : -1;
  CLevel* world = index >= 0 && index < kWorldCount ? worlds[index] : currentWorld;
  return world ? world->wind[kWindStrengthField] : 0;
}

bool IsOutsideWorld(i32 x, i32 y) {
  return !IsCellOnMap(x, y) || (cellMaps.altitude[CellIndex(x, y)] & 0xF000) == 0xF000;
}

i32 Clamp1(i32 v) { return v < -1 ? -1 : v > 1 ? 1 : v; }

// Flyers with airspace resting on the centre of the cell.
i32 CountFlyersOnCentre(i32 x, i32 y) {
  // Positions hold 256 units to a cell, so the centre of cell 5 is 5 * 256 + 128 = 1408. Only a
  // flyer exactly on that point is counted.
  const u16 cx = u16(x << 8 | 128);
  const u16 cy = u16(y << 8 | 128);
  i32 count = 0;
  WalkBlockList(BlockIndex(x >> 2, y >> 2), [&](CObjectBase* entry) {
    CUnit* unit = AsUnit(AsGeneric(entry));
    if (unit && unit->IsFlyingClass() && unit->airLevels != 0 && unit->position.x == cx &&
        unit->position.y == cy && unit->position.Layer() == 0)
      ++count;
    return false;
  });
  return count;
}

// The long countdown parks the unit until ReleaseWaiter sets it back to 1.
void WaitForPartner(CUnit& unit) {
  unit.flags |= kUnitWaiting;
  unit.stepCountdown = unit.stepDuration = kLongWait;
  unit.waitTicks = kPartnerWaitTicks;
  if (!(unit.flags & kUnitMoving)) unit.SetStateAndSettle(kUnitStateMoving);
}

void StartAirMove(CUnit& unit, i32 cost) {
  // Only a settled unit gets the short countdown. One still in a step keeps its own, so that step
  // is not cut off.
  if (IsSettled(unit)) unit.stepCountdown = 1;
  unit.waitTicks = WaitTicksOfCost(cost);
  if (!(unit.flags & kUnitMoving)) unit.SetStateAndSettle(kUnitStateMoving);
}

}  // namespace

CUnit* FlyerHoldingLevel(i32 x, i32 y, i32 level, const CUnit* self) {
  if (!IsCellOnMap(x, y) || level < 0) return nullptr;
  CObjectRef<CMapObject> found;
  return AsUnit(FindObjectAtCell(6, x, y, level, found, self));
}

// Walks cell by cell in one direction and returns how many cells it went, leaving the last one in
// x and y. 0 means the unit stays: there is room here, or the way on is closed. The walk starts at
// depth 1 and ends at -5, so the result is at most 6.
i32 CUnit::FindAirspaceRelief(i32 depth, u64 steps, i32& x, i32& y, i32 strict) {
  if (depth < kDeepestProbe) return kNoRelief;
  if (!IsCellOnMap(x, y)) return 0;
  // Bit 15 marks aircraft over the cell, which hold no flight level.
  const i32 held = std::popcount(u32(cellMaps.flier[CellIndex(x, y)] & 0x7FFF));
  const i32 elevation = i32(GetElevationStep(x, y));
  // With margin 1 the limit is 10: elevation 4 with 2 held levels gives 6 and passes. A strict
  // search also wants fewer than 3 held levels.
  if ((strict == 0 || held < 3) && elevation + held < 13 - 3 * GetAirspaceMargin()) return 0;
  if (depth == 1) {
    // The asking unit rests on this centre itself, hence the minus 1. At elevation 4 the limit is
    // 4 - 2 = 2 others, while a strict search accepts none.
    const i32 others = CountFlyersOnCentre(x, y) - 1;
    if ((strict == 0 || others == 0) && others < 4 - (elevation + 2) / 3) return 0;
  }
  // The altitude picks the direction, so it stays the same in each cell: altitude 11 gives
  // direction 2. Altitude 8 gives no direction, so the first cell takes one from the steps and the
  // walk ends in the next.
  i32 d = AltitudeOf(*this) % 9;
  if (d == 8) {
    if (depth < 1) return 0;
    d = i32(steps & 7);
  }
  i32 nx = x + kDirDx[d];
  i32 ny = y + kDirDy[d];
  if (IsOutsideWorld(nx, ny)) return 0;
  const i32 r = FindAirspaceRelief(depth - 1, TakeQueuedStep(steps), nx, ny, strict);
  if (r >= kNoRelief) return 0;
  x = nx;
  y = ny;
  return r + 1;
}

// Returns the cost in ticks, or -1 when the unit cannot make way. The chosen move goes into the
// low nibble of waitDirs, 0 to 7 for a drift and 9 to 11 for a climb. The high nibble, which
// ReleaseWaiter reads, is kept.
i32 EvaluateMakeWayInAir(CUnit& unit, i32 depth, u64 steps, u32 forbidden, i32 climb, i32 nesting) {
  if (!IsSettled(unit)) return -1;
  if ((unit.flags & (kUnitLanded | kUnitLiftingOff)) && WindOf(unit) >= kNoLift) return -1;
  const i32 x = unit.GetCellX();
  const i32 y = unit.GetCellY();
  const i32 altitude = AltitudeOf(unit);
  // The code nibble holds climbs of 0..2 only: a climb outside that would be read back as a
  // drift direction (below 0, or 7 and more) or as no move at all (3..6).
  const i32 up = climb < 0 ? 0 : climb > 2 ? 2 : climb;
  if (altitude + climb < kAltitudeLevels) {
    const i32 level = altitude + (unit.airLevels != 0 ? climb : 0) + unit.GetAirspaceMargin();
    const i32 climbCost = kAirMoveTicks * (up + 1);
    if (!IsLevelHeld(x, y, level)) {
      unit.waitDirs = u8((unit.waitDirs & 0xF0) | (kClimbCode + up));
      return climbCost;
    }
    if (CUnit* above = FlyerHoldingLevel(x, y, level, &unit)) {
      // The climb the flyer above needs to clear this one. At altitude 5 with margin 1 and climb
      // 0, a flyer at altitude 7 is asked for -2 + 2 + 0 + 1 = 1, which costs 20 ticks if free,
      // and this unit adds its own 10.
      const i32 theirs = (unit.airLevels != 0 ? 0 : -2) + (altitude - AltitudeOf(*above)) +
                         2 * unit.GetAirspaceMargin() + climb + 1;
      const i32 r = EvaluateMakeWayNested(*above, kUnitReleased, depth - 1, TakeQueuedStep(steps),
                                          forbidden, theirs, nesting + 1);
      // The flyer above that cannot make way sends this one looking for relief.
      if (r != -1) {
        if (r < 0 || r + climbCost < 0) return -1;
        unit.waitDirs = u8((unit.waitDirs & 0xF0) | (kClimbCode + up));
        return r + climbCost;
      }
    }
  }
  i32 rx = x;
  i32 ry = y;
  if (unit.FindAirspaceRelief(1, unit.pathSteps, rx, ry, 1) == 0) return -1;
  // The relief cell may lie several cells away, but one make-way moves one cell. An offset of (3,
  // -3) becomes the step (1, -1).
  const i32 dx = Clamp1(rx - x);
  const i32 dy = Clamp1(ry - y);
  for (i32 d = 0; d < 8; ++d)
    if (kDirDx[d] == dx && kDirDy[d] == dy) {
      unit.waitDirs = u8((unit.waitDirs & 0xF0) | d);
      return kAirMoveTicks;
    }
  return -1;
}

// Carries out the code that EvaluateMakeWayInAir stored. The levels are tested again, and if one
// is held its flyer is told to move first while this unit waits.
i32 ExecuteMakeWayInAir(CUnit& unit, i32 d, i32 cost) {
  if (d > kClimbCode + 2) return 1;
  const i32 x = unit.GetCellX();
  const i32 y = unit.GetCellY();
  const i32 altitude = AltitudeOf(unit);
  if (d >= kClimbCode) {
    const i32 extra = d - kClimbCode;
    const i32 level = altitude + (unit.airLevels != 0 ? extra : 0) + 1;
    if (IsLevelHeld(x, y, level)) {
      CUnit* above = FlyerHoldingLevel(x, y, level, &unit);
      const i32 s = above ? above->ExecuteMakeWay(kUnitReleased, cost, d) : 0;
      WaitForPartner(unit);
      return s + kAirMoveTicks;
    }
    if (altitude > 0) {
      MarkAirspaceLevels(1, x, y, altitude + 1, altitude + 1 + extra, 0);
      // The high nibble rises by the levels climbed and the low one keeps the current altitude:
      // 0x55 with extra 1 becomes 0x75.
      unit.airLevels += u64(extra + 1) << 4;
    } else {
      // A landed flyer takes off: the two lowest levels over its cell are its own.
      unit.flags |= kUnitTakeOffReserved;
      MarkAirspaceLevels(1, x, y, 0, 1, 0);
      unit.airLevels = 0x11;
    }
    unit.flags |= kUnitStepping | kUnitReleased;
    StartAirMove(unit, cost);
    return kAirMoveTicks;
  }
  const i32 tx = x + kDirDx[d];
  const i32 ty = y + kDirDy[d];
  if (!IsCellOnMap(tx, ty)) return 1;
  unit.goalX = u8(tx);
  unit.goalY = u8(ty);
  // A flyer at altitude n holds level n - 1. At altitude 0 this asks for level -1, which reads as
  // free.
  if (IsLevelHeld(tx, ty, altitude - 1)) {
    CUnit* below = FlyerHoldingLevel(tx, ty, altitude - 1, &unit);
    const i32 s = below ? below->ExecuteMakeWay(kUnitReleased, cost, d) : 0;
    WaitForPartner(unit);
    return s + kAirMoveTicks;
  }
  // The released flag makes the unit call ReleaseWaiter later, which wakes whoever waits for this
  // place.
  unit.flags |= kUnitReleased;
  StartAirMove(unit, cost);
  return kAirMoveTicks;
}
