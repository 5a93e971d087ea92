// The descent for landing: an aircraft at its goal comes down one altitude level at a time,
// asking those below to make way, and takes its cell once it is on the landing level.
#include "objects/cell_occupancy.h"
#include "units/flight_level_sets.h"
#include "units/unit.h"
#include "units/unit_airspace.h"
#include "units/unit_motion_values.h"

namespace {

constexpr i32 kAirspaceWaitDir = 9;
constexpr i32 kGroundWaitDir = 8;
constexpr i32 kRetryTicks = 20;
constexpr u32 kMarkedReserved = 1;

}  // namespace

i32 CUnit::DescendForLanding(i32 x, i32 y, i32& hereZ) {
  const i32 entry = i32(airLevels & 15);
  const i32 exit = i32((airLevels >> 4) & 15);
  const i32 landing = LandingLevel(x, y);
  const i32 margin = GetAirspaceMargin();
  if (entry == 0) return kStepNone;
  const i32 level = entry - 1;
  if (level != landing || exit != entry) {
    MarkAirspaceLevels(0, x, y, level, level, margin);
    u8 scratch = 0;
    const LevelSet reach = WidenLevelSet(LevelSet(1u << level), AirspaceBlocked(x, y), scratch, margin);
    if (level >= 1 && ((reach >> (level - 1)) & 1)) {
      airLevels -= 0x11;
      MarkAirspaceLevels(1, x, y, level - 1, level - 1, margin);
      hereZ = AltitudeLevelHeight(x, y, level - 1);
      return 0;
    }
    MarkAirspaceLevels(1, x, y, level, level, margin);
    hereZ = AltitudeLevelHeight(x, y, level);
    // Nobody holds a level below the ground: there is no one to ask.
    if ((goalFlags & kGoalNoAskBelow) || level - 2 < 0) return -kRetryTicks;
    return RequestMakeWay(x, y, level - 2, kAirspaceWaitDir, 0, 0, 0);
  }
  hereZ = AltitudeLevelHeight(x, y, landing);
  if (flags & kUnitReleased) {
    if ((waitDirs >> 4) <= kGroundWaitDir) flags |= kUnitYielded;
    flags &= ~(kUnitReleased | kUnitStepping);
    return kLandedStep;
  }
  const u32 kind = GetOccupancyKind(x, y, 0);
  if (kind == kOccupancyFree) {
    MarkCells(kMarkedReserved, x, y, 0, 1);
    return kLandedStep;
  }
  if (kind == kOccupancyBuilding) return kStepNone;
  return RequestMakeWay(x, y, 0, kGroundWaitDir, 0, 0, 0);
}
