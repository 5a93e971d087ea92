// The flight step chooser: the committed step, the hand-over to a unit waiting for this one,
// altitude goals and holding, building guidance, the wind, and the planning loop that builds a
// line or a searched path of cells and plans the levels along it.
#include <optional>

#include "gamedata/air_flood.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "objects/cell_occupancy.h"
#include "objects/target_filter.h"
#include "units/flight_level_plan.h"
#include "units/make_way_air.h"
#include "units/movement_budgets.h"
#include "units/movement_segments.h"
#include "units/step_queue.h"
#include "units/unit.h"
#include "units/unit_airspace.h"
#include "units/unit_rest.h"
#include "units/unit_motion_values.h"
#include "units/unit_record.h"

namespace {

constexpr i32 kHandOverWait = 20;
constexpr i32 kGroundedWait = 200;
constexpr i32 kOtherBuildingWait = 2000;
constexpr i32 kNoLiftWind = 12;
constexpr i32 kMaxRouteBuilds = 8;
constexpr i32 kQueueLowWater = 9;
constexpr i32 kPlanReach = 4;
constexpr u32 kGuideMark = 0x200000;

using CStepAnswer = std::optional<i32>;

// A unit standing on the cell (ground units, and aircraft landed or just lifted).
CUnit* StandingOn(i32 x, i32 y, const CUnit* self) { return GroundUnitOnCell(x, y, 0, self); }

// Who waits for this one, by the hand-over link: a flier over the cell, one that climbed aside
// over it, or one standing behind a unit that holds the two lowest levels.
enum class EHandOver { kNone, kFlier, kClimbed, kStanding };

EHandOver HandOverOf(const CUnit& unit) {
  const i32 low = unit.waitDirs & 15;
  const i32 h = unit.waitDirs >> 4;
  if (low < 9) return EHandOver::kFlier;
  if (h > 8 && h < 12) return EHandOver::kClimbed;
  if (h < 8 && low < 12 && unit.airLevels == 0x11) return EHandOver::kStanding;
  return EHandOver::kNone;
}

CUnit* FindHandOverWaiter(CUnit& unit, i32 x, i32 y, EHandOver kind) {
  const i32 h = unit.waitDirs >> 4;
  const i32 own = EntryNibble(unit.airLevels);
  const i32 m = unit.GetAirspaceMargin();
  if (kind == EHandOver::kFlier) {
    const i32 level = h - 1 + own;
    return FlyerHoldingLevel(x, y, level < 0 ? 0 : level > kTopAltitudeLevel ? kTopAltitudeLevel : level, &unit);
  }
  if (kind == EHandOver::kClimbed) {
    if (m + 2 < own - 1) {
      const i32 level = (2 - m) * 3 - h + own;
      return FlyerHoldingLevel(x, y, level < 0 ? 0 : level, &unit);
    }
    if (CUnit* standing = StandingOn(x, y, &unit)) return standing;
    return IsCellOnMap(x, y) ? FlyerHoldingLevel(x, y, i32(GetElevationStep(x, y)), &unit) : nullptr;
  }
  unit.SetCellOccupancy(kCellReserved, x, y, 0);
  const i32 d = kDirOpposite[h];
  return StandingOn(x + kDirDx[d], y + kDirDy[d], &unit);
}

// The waiter that climbed aside for this one is lifted back by the levels it climbed; no level
// above the column is taken and the exit nibble stops at its top.
void LiftWaiterBack(CUnit& waiter, i32 x, i32 y, i32 margin) {
  if (waiter.airLevels <= 15 || (waiter.waitDirs & 15) < 9 || !IsCellOnMap(x, y)) return;
  const i32 climbed = (waiter.waitDirs & 15) - 9;
  for (i32 i = 0; i <= climbed; ++i) {
    const i32 bit = EntryNibble(waiter.airLevels) + i + margin;
    if (bit <= kTopAltitudeLevel) cellMaps.flier[CellIndex(x, y)] |= u16(1u << bit);
    if (ExitNibble(waiter.airLevels) < 15) waiter.airLevels += 0x10;
  }
}

// A unit that made way for another releases the one waiting for it.
CStepAnswer ReleaseFlightHandOver(CUnit& unit, i32 x, i32 y) {
  if (!(unit.flags & kUnitReleased)) return std::nullopt;
  const EHandOver kind = unit.airLevels == 0 ? EHandOver::kNone : HandOverOf(unit);
  if (kind == EHandOver::kNone) {
    unit.flags &= ~kUnitReleased;
    return std::nullopt;
  }
  CUnit* waiter = FindHandOverWaiter(unit, x, y, kind);
  if (!waiter || !IsSettled(*waiter)) {
    unit.flags &= ~kUnitReleased;
    return -kHandOverWait;
  }
  waiter->stepCountdown = 1;
  waiter->flags = (waiter->flags | kUnitStepping | kUnitReleased) & ~kUnitWaiting;
  if (kind != EHandOver::kStanding && (waiter->flags & kUnitLanded)) {
    if (IsCellOnMap(x, y)) cellMaps.flier[CellIndex(x, y)] |= 3;
    waiter->airLevels = 0x11;
    waiter->flags |= kUnitTakeOffReserved;
  } else if (kind == EHandOver::kClimbed) {
    LiftWaiterBack(*waiter, x, y, unit.GetAirspaceMargin());
  }
  unit.flags &= ~kUnitReleased;
  return std::nullopt;
}

// The altitude goal: held once the unit holds only its own level, else reached by descending.
i32 AnswerAltitudeGoal(CUnit& unit, i32 x, i32 y, i32& hereZ, i32& nextZ) {
  if (unit.airLevels < 16) {
    hereZ = nextZ = unit.goalAltitude;
    return kStepArrived;
  }
  const i32 landing = LandingLevel(x, y) + 1;
  if (EntryNibble(unit.airLevels) == landing && ExitNibble(unit.airLevels) == landing) {
    const bool turnsFirst = !(unit.goalFlags & kGoalNoFacing) && u8(unit.goalFlags & 0xE0) != unit.angles.values[0] &&
                            unit.GetAnimationKind() != kAnimTurnWhileMoving;
    if (turnsFirst) {
      hereZ = nextZ = PlanNibbleHeight(x, y, landing);
    } else {
      hereZ = nextZ = unit.goalAltitude;
      unit.airLevels &= 15;
    }
    return kStepArrived;
  }
  const i32 r = unit.DescendForLanding(x, y, hereZ);
  nextZ = hereZ;
  return r < 0 ? r : kStepArrived;
}

// Guidance by the building the unit enters or leaves; nothing once no building guides it.
CStepAnswer FollowFlightGuidance(CUnit& unit, i32 x, i32 y, i32 advance, i32& hereZ, i32& nextZ) {
  const i32 s0 = unit.StepDirection();
  const i32 back = kDirOpposite[s0];
  const bool onStructure = GetOccupancyKind(x, y, 0) == kCellStructure;
  const i32 toward = (unit.pathSteps & kStepsOnTarget) ? s0 : back;
  const i32 cx = onStructure ? x : x + kDirDx[toward];
  const i32 cy = onStructure ? y : y + kDirDy[toward];
  CObjectRef<CMapObject> found;
  CMapObject* building = IsCellOnMap(cx, cy) ? FindObjectAtCell(2, cx, cy, 0, found, &unit) : nullptr;
  const i32 d = building ? building->GuideUnit(&unit, x + kDirDx[back], y + kDirDy[back]) : kGuidanceTakenOver;
  if (d == kGuidanceTakenOver) {
    unit.flags &= ~(kUnitGuided | kGuideMark);
    return std::nullopt;
  }
  hereZ = nextZ = FlightHeightOf(unit);
  if (d < 0 || d > 7) return d;
  const i32 ex = x + kDirDx[d];
  const i32 ey = y + kDirDy[d];
  const i32 groundClass = IsCellOnMap(ex, ey) ? GroundClassOfCell(ex, ey, 0) : 0xFF;
  if (groundClass == 0xFF || unit.GetTerrainAccess()[groundClass] == 0) return -kGroundedWait;
  const u32 there = GetOccupancyKind(ex, ey, 0);
  if (there == kCellStructure) {
    CObjectRef<CMapObject> other;
    if (FindObjectAtCell(2, ex, ey, 0, other, &unit) != building) return -kOtherBuildingWait;
  }
  if (onStructure && there >= kCellReserved && there <= kCellBusyUnit) {
    if (advance) return -kHandOverWait;
    return unit.RequestMakeWay(ex, ey, 0, d, 1, u64(d) | 1ull << kStepCountShift);
  }
  if (there == 0) unit.SetCellOccupancy(kCellReserved, ex, ey, 0);
  unit.pathSteps = u64(d) | (unit.pathSteps & kStepsOnTarget);
  unit.flags |= kUnitStepping;
  nextZ = StandingHeightAt(unit, ex, ey);
  return d;
}

bool RouteLostValidity(const CRegionRoute& route) {
  for (i32 i = 0; i < route.GetSize(); ++i)
    if (!route[i] || !route[i]->IsBuilt()) return true;
  return false;
}

// The height of the exit level here, or the standing height for a unit that holds none.
i32 HoldHeight(CUnit& unit, i32 x, i32 y) {
  return unit.airLevels == 0 ? StandingHeightAt(unit, x, y) : PlanNibbleHeight(x, y, ExitNibble(unit.airLevels));
}

// At the goal: the cells planned beyond are freed; a unit that arrives in motion over a
// crowded cell looks for room nearby and makes that its goal. True when the goal moved.
bool SettleAtGoal(CUnit& unit, i32 x, i32 y, i32 advance) {
  const i32 margin = unit.GetAirspaceMargin();
  ReleaseAirspacePlan(unit, x, y, margin);
  const u32 own = PlanByte(unit.airLevels, 0);
  if (own == 0 || advance || (unit.stepDeltaX == 0 && unit.stepDeltaY == 0)) return false;
  MarkPlanByte(0, x, y, own, margin);
  i32 tx = x;
  i32 ty = y;
  const i32 found = unit.FindAirspaceRelief(1, unit.pathSteps, tx, ty, (unit.goalFlags & kGoalNoAskBelow) ? 1 : 0);
  MarkPlanByte(1, x, y, own, margin);
  if (found == 0 || (tx == x && ty == y)) return false;
  unit.goalX = u8(tx);
  unit.goalY = u8(ty);
  unit.goalFlags = 0xFFFF;
  return true;
}

// The cell reached from (x, y) by every queued step.
void EndOfQueue(u64 steps, i32& x, i32& y) {
  for (i32 i = 0; i < StepCount(steps); ++i) {
    x += kDirDx[StepDirection(steps, i)];
    y += kDirDy[StepDirection(steps, i)];
  }
}

// The next stretch of cells: a straight line toward the goal, or on the search attempt a path
// around what a line cannot cross.
u64 NextStretch(CUnit& unit, i32 ex, i32 ey, bool search) {
  if (!search) return StraightStepCode(ex, ey, unit.goalX, unit.goalY);
  CLevel* world = SearchWorldOf(unit);
  if (!world || AirFlood(world->rect, ex, ey, unit.routeGoalX, unit.routeGoalY) == 0) return 0;
  return AirStepCode(ex, ey);
}

// A step already committed: the heights at both of its ends.
i32 AnswerCommittedStep(CUnit& unit, i32 x, i32 y, i32& hereZ, i32& nextZ) {
  const i32 s0 = unit.StepDirection();
  const i32 nx = x + kDirDx[s0];
  const i32 ny = y + kDirDy[s0];
  if (unit.airLevels == 0) {
    hereZ = FlightHeightOf(unit);
    nextZ = StandingHeightAt(unit, nx, ny);
    return s0;
  }
  hereZ = PlanNibbleHeight(x, y, ExitNibble(unit.airLevels));
  if (PlanByte(unit.airLevels, 1) != 0) {
    nextZ = PlanNibbleHeight(nx, ny, i32(PlanByte(unit.airLevels, 1) & 15));
    return s0;
  }
  nextZ = StandingHeightAt(unit, x, y);
  return kStepArrived;
}

// Holding on one level: the unit hovers over its cell, leaving on the level it entered.
i32 HoldOnLevel(CUnit& unit, i32 x, i32 y, i32& hereZ, i32& nextZ) {
  if (!(unit.flags & kUnitMoving)) {
    unit.flags |= kUnitMoving;
    unit.BeginMove();
  }
  unit.airLevels |= (unit.airLevels & 15) << 4;
  hereZ = nextZ = PlanNibbleHeight(x, y, EntryNibble(unit.airLevels));
  return kStepNone;
}

// Levels for the queued steps once the queue is long enough and not yet planned that far: an
// answer when the unit steps, holds or waits; none when the queue is to be extended, with
// `rebuild` set when the planning gave the route up.
CStepAnswer PlanQueuedLevels(CUnit& unit, i32 x, i32 y, CLevelPlanAttempt& attempt, bool& rebuild,
                             i32& hereZ, i32& nextZ) {
  const i32 n = StepCount(unit.pathSteps);
  const bool plan = !(n <= kQueueLowWater && !(unit.pathSteps & kStepsOnTarget)) &&
                    PlanByte(unit.airLevels, n < kPlanReach ? n : kPlanReach) == 0;
  if (!plan) return std::nullopt;
  const CLevelPlanOutcome outcome = PlanFlightLevels(unit, x, y, attempt);
  if (outcome.kind == CLevelPlanOutcome::kAnswer) {
    hereZ = nextZ = unit.position.z;
    return outcome.answer;
  }
  if (n != 0 && PlanByte(unit.airLevels, 1) != 0) {
    const i32 s0 = unit.StepDirection();
    unit.flags |= kUnitStepping;
    hereZ = PlanNibbleHeight(x, y, ExitNibble(unit.airLevels));
    nextZ = PlanNibbleHeight(x + kDirDx[s0], y + kDirDy[s0], i32(PlanByte(unit.airLevels, 1) & 15));
    return s0;
  }
  if (n == 0) {
    hereZ = HoldHeight(unit, x, y);
    return kStepNone;
  }
  rebuild = outcome.kind == CLevelPlanOutcome::kReplan;
  return std::nullopt;
}

}  // namespace

i32 CUnit::GetNextFlightStep(i32 x, i32 y, i32& hereZ, i32& nextZ, i32 advance) {
  const i32 height = FlightHeightOf(*this);
  if (flags & kUnitStepping) return AnswerCommittedStep(*this, x, y, hereZ, nextZ);
  if (CStepAnswer answer = ReleaseFlightHandOver(*this, x, y)) return *answer;
  if (flags & kUnitWaiting) return -kWaitingWait;
  if (flags & kUnitAltitudeGoal) return AnswerAltitudeGoal(*this, x, y, hereZ, nextZ);
  if (airLevels != 0 && airLevels < 16) return HoldOnLevel(*this, x, y, hereZ, nextZ);
  if (flags & kUnitGuided)
    if (CStepAnswer answer = FollowFlightGuidance(*this, x, y, advance, hereZ, nextZ)) return *answer;
  if (airLevels == 0) {
    CLevel* world = SearchWorldOf(*this);
    if (world && world->wind[kWindStrengthField] >= kNoLiftWind) return -kGroundedWait;
  }
  bool replan = RouteLostValidity(routeRegions);
  if (advance && StepCount(pathSteps) > 0) {
    pathSteps = TakeQueuedStep(pathSteps) & ~kStepsRouteAmended;
    airLevels >>= 8;
  }
  if (!replan && (routeGoalX != goalX || routeGoalY != goalY))
    replan = routeRegions.GetSize() < kReusedRouteRegions || !KeepRouteForNewGoal();
  if (x == goalX && y == goalY) {
    if (!SettleAtGoal(*this, x, y, advance)) {
      hereZ = HoldHeight(*this, x, y);
      return kStepArrived;
    }
    replan = true;
  }
  const i32 margin = GetAirspaceMargin();
  CLevelPlanAttempt attempt;
  bool rebuild = replan;
  if (replan) attempt.routeBuilds = 1;
  while (attempt.routeBuilds <= kMaxRouteBuilds) {
    if (!rebuild) {
      if (CStepAnswer answer = PlanQueuedLevels(*this, x, y, attempt, rebuild, hereZ, nextZ)) return *answer;
      // Fliers never keep a region route, so a plan that reaches far enough is built anew.
      rebuild = rebuild || routeRegions.GetSize() == 0;
    }
    if (rebuild) {
      routeRegions.RemoveAll();
      routeGoalX = goalX;
      routeGoalY = goalY;
      ReleaseAirspacePlan(*this, x, y, margin);
      pathSteps = 0;
    }
    i32 ex = x;
    i32 ey = y;
    EndOfQueue(pathSteps, ex, ey);
    const bool search = attempt.routeBuilds == 2;
    // Every path search is paid for, also one the level planning did not ask for.
    if (search && !attempt.searched) {
      if (!gSearchBudgetB.TryCharge()) break;
      attempt.searched = true;
    }
    const u64 stretch = NextStretch(*this, ex, ey, search);
    pathSteps = AppendStepCode(pathSteps, stretch);
    if (pathSteps == 0) {
      hereZ = nextZ = height;
      pathSteps = GetAnimationKind() == kAnimTurnWhileMoving ? 0 : u64(FacingIndexOf(angles.values[0]) & 7);
      return kStepNone;
    }
    ++attempt.routeBuilds;
    rebuild = false;
  }
  AbandonFlightPlan(*this, x, y, hereZ, nextZ);
  return -kHandOverWait;
}
