// Route following: the next cell from the step queue, reserved before the unit moves, the
// region route kept while the goal stays on it, the hand-over to a unit waiting behind, and
// the rationed re-planning around a blocked cell.
#include <optional>

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/path_regions.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "units/make_way_air.h"
#include "units/movement_budgets.h"
#include "units/movement_segments.h"
#include "units/step_queue.h"
#include "units/unit_rest.h"
#include "units/unit.h"
#include "units/unit_motion_values.h"

namespace {

constexpr u16 kVehicleMarkerCosts[8] = {0, 64, 256, 4096, 65535, 65535, 65535, 0};
constexpr u16 kSquadMarkerCosts[8] = {0, 256, 32768, 32768, 65535, 65535, 65535, 0};
constexpr i32 kMaxPlanningPasses = 100;
constexpr i32 kTakenWait = 20;
constexpr i32 kNoBuildingWait = 2000;
constexpr i32 kGuidedOffGroundWait = 200;
// Not an answer of the guidance: it has ended and the unit plans for itself.
constexpr i32 kGuidanceEnded = i32(0x80000003u);
constexpr i32 kApproachSteps = 4;
constexpr u32 kOffMap = 5;
constexpr u32 kCrossingAhead = 6;
constexpr u32 kFriendlySquads = 7;
// The high nibble of waitDirs when the unit waiting for the cell behind is a flier over it.
constexpr i32 kFlierWaiting = 8;

// The squads collected in the cell ahead; kept between calls, emptied after each use.
CObjectRefArray& SquadsAhead() {
  static CObjectRefArray squads;
  return squads;
}

// Empties the squads ahead on every way out of the step choice.
struct CSquadsAheadScope {
  ~CSquadsAheadScope() { SquadsAhead().RemoveAll(); }
};

// Cells off the map can never be entered.
u32 OccupancyAt(i32 x, i32 y, i32 layer) {
  return IsCellOnMap(x, y) ? GetOccupancyKind(x, y, layer) : kOffMap;
}

bool SteppingToward(const CUnit* unit, i32 direction) {
  return unit && (unit->flags & kUnitMoving) && (unit->flags & kUnitStepping) &&
         unit->StepDirection() == direction;
}

// The regions before the unit's own, when its own is on the route.
void DropRegionsBehind(CRegionRoute& route, const CRegionNode* own) {
  i32 first = 0;
  while (first < route.GetSize() && route[first].Get() != own) ++first;
  if (first == 0 || first == route.GetSize()) return;
  const i32 kept = route.GetSize() - first;
  for (i32 i = 0; i < kept; ++i) route[i] = route[i + first];
  route.SetSize(kept);
}

bool RouteIsStale(const CRegionRoute& route) {
  if (route.GetSize() == 0) return true;
  for (i32 i = 0; i < route.GetSize(); ++i)
    if (!route[i] || !route[i]->IsBuilt()) return true;
  return false;
}

// Undoes the search's temporary cell mark and link block on every way out.
struct CSearchDetour {
  i32 x = -1;
  i32 y = -1;
  i32 layer = 0;
  u32 previous = 0;
  CRegionNode* node = nullptr;
  i32 link = -1;
  ~CSearchDetour() {
    if (x >= 0) SetOccupancyKind(x, y, layer, previous);
    if (node && link >= 0) node->SetLinkDisabled(link, 0);
  }
};

// Every queued cell holds a standing unit (or, for a squad, standing squads).
bool AllQueuedCellsTaken(i32 x, i32 y, i32 layer, u64 steps, bool squadsCount) {
  const i32 count = QueuedStepCount(steps);
  for (i32 i = 0; i < count; ++i) {
    const i32 s = i32((steps >> (3 * i)) & 7);
    x += kDirDx[s];
    y += kDirDy[s];
    const u32 o = OccupancyAt(x, y, layer);
    const bool squads = squadsCount && IsCellOnMap(x, y) &&
                        (cellMaps.squadPresence[layer][CellIndex(x, y)] >> 8) != 0;
    if (o != kCellIdleUnit && o != kCellBusyUnit && !squads) return false;
  }
  return true;
}

// A squad crowding its cell takes a spread cell as its new goal.
bool SpreadOut(CUnit& unit, i32 x, i32 y, i32 layer) {
  if (!IsSquadCrowded(unit, x, y, layer)) return false;
  i32 sx = x, sy = y, sl = layer;
  if (!unit.FindSpreadCell(&sx, &sy, &sl)) return false;
  unit.SetGoal(sx, sy, layer, 0xFF, 0xFF, -1);
  return true;
}

}  // namespace

bool CUnit::KeepRouteForNewGoal() {
  if (routeRegions.GetSize() < kReusedRouteRegions || (pathSteps & kStepsRouteAmended)) return false;
  const i32 plane = GetRoutePlane();
  CRegionNode* before = RegionNodeOfCell(routeGoalX, routeGoalY, RouteGoalLayer(), plane);
  CRegionNode* after = RegionNodeOfCell(goalX, goalY, GoalLayer(), plane);
  if (before == after) return true;
  // A goal further along the route keeps the route up to it.
  i32 at = routeRegions.GetSize() - 1;
  while (at >= 0 && routeRegions[at].Get() != after) --at;
  routeRegions.SetSize(at + 1);
  if (routeRegions.GetSize() < kReusedRouteRegions) return false;
  return !before || (after && before->FindLink(after) >= 0);
}

i32 CUnit::FollowGuidance(i32 x, i32 y, i32 layer, bool commit) {
  const i32 d = StepDirection();
  const bool onStructure = OccupancyAt(x, y, layer) == kCellStructure;
  const i32 toward = (pathSteps & kStepsOnTarget) ? d : kDirOpposite[d];
  const i32 bx = onStructure ? x : x + kDirDx[toward];
  const i32 by = onStructure ? y : y + kDirDy[toward];
  CObjectRef<CMapObject> found;
  CMapObject* building = FindObjectAtCell(2, bx, by, layer, found, this);
  if (!building) return kGuidanceEnded;
  const i32 back = kDirOpposite[d];
  const i32 r = building->GuideUnit(this, x + kDirDx[back], y + kDirDy[back]);
  if (r == kGuidanceTakenOver) return kGuidanceEnded;
  if (r < 0 || r > 7) return r;
  const i32 tx = x + kDirDx[r];
  const i32 ty = y + kDirDy[r];
  const i32 groundClass = IsCellOnMap(tx, ty) ? GroundClassOfCell(tx, ty, layer) : 0xFF;
  if (groundClass == 0xFF || GetTerrainAccess()[groundClass] == 0) return -kGuidedOffGroundWait;
  const u32 v = OccupancyAt(tx, ty, layer);
  if (v == kCellStructure) {
    CObjectRef<CMapObject> other;
    CMapObject* there = FindObjectAtCell(2, tx, ty, layer, other, this);
    if (there && there != building) return -kNoBuildingWait;
  }
  const u64 single = u64(r) | 1ull << kStepCountShift;
  if (onStructure && v >= kCellReserved && v <= kCellBusyUnit) {
    pathSteps = EmptyStepQueue(pathSteps);
    if (!commit && angles.values[0] == kDirFacing[StepDirection()])
      return RequestMakeWay(tx, ty, layer, r, 1, single);
    return -kTakenWait;
  }
  if (v == 0) {
    if (!IsSquad() && cellMaps.squadPresence[layer][CellIndex(tx, ty)] != 0) {
      CollectHumanSquadsInCell(AlliesOf(*this), 0, tx, ty, layer, SquadsAhead());
      if (SquadsAhead().GetSize() != 0) {
        const i32 answer = RequestMakeWayFromSquads(tx, ty, layer, SquadsAhead(), r, 1, single);
        SquadsAhead().RemoveAll();
        return answer;
      }
    }
    SetCellOccupancy(kCellReserved, tx, ty, layer);
    flags |= kUnitStepping;
  }
  pathSteps = u64(r) | (pathSteps & (kStepsOnTarget | kStepsRouteAmended));
  return r;
}

namespace {

// What a phase of the step choice decided: nothing (the choice goes on), or its answer.
using CStepAnswer = std::optional<i32>;

// How a planning pass ends: with an answer, by passing again with the route planned anew, or
// by going on to the route search (and from there to the next pass).
struct CPassEnd {
  enum Kind { kAnswer, kReplan, kNext };
  Kind kind = kNext;
  i32 answer = 0;
};

CPassEnd Answer(i32 answer) { return {CPassEnd::kAnswer, answer}; }
constexpr CPassEnd kPassReplan{CPassEnd::kReplan, 0};
constexpr CPassEnd kPassNext{CPassEnd::kNext, 0};

// What one planning pass found ahead and what its route search does.
struct CPlanningPass {
  bool reset = false;      // the region route is planned anew from the goal
  bool search = false;     // the cell route is searched again
  bool blockLink = false;  // with the link into the next cell's region closed
  u32 ahead = 0;           // what occupies the cell of the queued step
  i32 d = 0;
  i32 nx = 0;
  i32 ny = 0;
};

// Hand-over release: a unit that lets the one waiting behind it go first hands that one its
// cell, or stops waiting for it when it is gone or not settled.
CStepAnswer ReleaseHandOver(CUnit& unit, i32 x, i32 y, i32 layer, bool commit) {
  if (!(unit.flags & kUnitReleased)) return std::nullopt;
  const i32 from = unit.waitDirs >> 4;
  if (from > kFlierWaiting) {
    unit.flags &= ~kUnitReleased;
    return std::nullopt;
  }
  const i32 back = kDirOpposite[unit.StepDirection()];
  const i32 bx = x + kDirDx[back];
  const i32 by = y + kDirDy[back];
  CUnit* waiter = nullptr;
  if (from < kFlierWaiting) {
    const i32 opposite = kDirOpposite[from];
    waiter = GroundUnitOnCell(bx + kDirDx[opposite], by + kDirDy[opposite], layer, &unit);
    if (OccupancyAt(bx, by, layer) != kCellStructure) {
      if (!waiter) {
        unit.flags &= ~kUnitReleased;
        return -kTakenWait;
      }
      waiter->SetCellOccupancy(kCellReserved, bx, by, layer);
    }
  } else if (IsCellOnMap(bx, by)) {
    // The flier waits at the altitude level of the ground it is to come down on.
    waiter = FlyerHoldingLevel(bx, by, i32(GetElevationStep(bx, by)), &unit);
  }
  if (!waiter || !IsSettled(*waiter)) {
    unit.flags &= ~kUnitReleased;
    return -kTakenWait;
  }
  waiter->stepCountdown = 1;
  if (from == kFlierWaiting) waiter->MarkCells(kCellReserved, bx, by, layer, 1);
  waiter->flags = (waiter->flags | kUnitStepping | kUnitReleased) & ~kUnitWaiting;
  if (commit) unit.pathSteps = TakeQueuedStep(unit.pathSteps);
  unit.flags = (unit.flags | kUnitYielded) & ~kUnitReleased;
  return std::nullopt;
}

// A squad that asked the unit to make way, or pushed it, makes it pause before its next step,
// unless it stands on its goal.
void NoteSquadRequests(CUnit& unit, i32 x, i32 y, i32 layer) {
  if (!(unit.flags & (kUnitSquadRequest | kUnitSquadPush))) return;
  unit.flags &= ~(kUnitSquadRequest | kUnitSquadPush);
  if (unit.goalX != x || unit.goalY != y || unit.GoalLayer() != layer) unit.flags |= kUnitPausePending;
}

// Yielding: a unit that gave way waits its ticks, its goal cut back to its next queued step.
CStepAnswer AnswerYield(CUnit& unit, i32 x, i32 y, i32 layer, bool commit) {
  if (!(unit.flags & kUnitYielded)) return std::nullopt;
  if (commit) return kStepNone;
  unit.flags &= ~kUnitYielded;
  if (QueuedStepCount(unit.pathSteps) > 0) {
    const i32 d = unit.StepDirection();
    unit.goalX = u8(x + kDirDx[d]);
    unit.goalY = u8(y + kDirDy[d]);
    unit.SetGoalLayer(layer);
    unit.pathSteps = u64(d) | (unit.pathSteps & kStepsRouteAmended);
  }
  return -i32(unit.waitTicks);
}

// Goal countdown: a goal given with a countdown becomes the unit's own cell when it runs out.
void CountDownGoal(CUnit& unit, i32 x, i32 y, i32 layer) {
  if (unit.goalFlags & kGoalNoCountdown) return;
  const i32 countdown = unit.GoalCountdown();
  if (countdown == 0) {
    unit.goalX = u8(x);
    unit.goalY = u8(y);
    unit.SetGoalLayer(layer);
    unit.goalFlags |= kGoalNoCountdown;
  } else {
    unit.SetGoalCountdown(countdown - 1);
  }
}

// What occupies the cell of the queued step; two units crossing the diagonal ahead, and a
// vehicle's own side's squads there, count as taken.
u32 OccupancyAhead(CUnit& unit, i32 x, i32 y, i32 layer, bool squad, const CPlanningPass& p) {
  u32 ahead = OccupancyAt(p.nx, p.ny, layer);
  if (ahead == 0 && p.d >= 4) {
    const i32 a = p.d & 3;
    const i32 b = (p.d + 3) & 3;
    const i32 ax = x + kDirDx[a], ay = y + kDirDy[a];
    const i32 bx = x + kDirDx[b], by = y + kDirDy[b];
    if (OccupancyAt(ax, ay, layer) == kCellReserved && OccupancyAt(bx, by, layer) == kCellReserved) {
      CUnit* atB = GroundUnitOnCell(bx, by, layer, &unit);
      if (atB ? SteppingToward(atB, ((p.d + 1) & 3) + 4)
              : SteppingToward(GroundUnitOnCell(ax, ay, layer, &unit), ((p.d - 1) & 3) + 4))
        ahead = kCrossingAhead;
    }
  }
  if (ahead == 0 && !squad && IsCellOnMap(p.nx, p.ny)) {
    // A vehicle never drives into its own side's squads, nor cuts a corner across those
    // crossing its diagonal; enemies are run over.
    const u16 friends = AlliesOf(unit);
    SquadsAhead().RemoveAll();
    if (cellMaps.squadPresence[layer][CellIndex(p.nx, p.ny)] != 0)
      CollectHumanSquadsInCell(friends, 0, p.nx, p.ny, layer, SquadsAhead());
    if (SquadsAhead().GetSize() == 0) CollectCrossingSquads(x, y, layer, p.d, friends, SquadsAhead());
    if (SquadsAhead().GetSize() != 0) ahead = kFriendlySquads;
  }
  return ahead;
}

// A squad stepping among squads: near its goal, when every queued cell is taken, it spreads
// out; onto a goal cell where squads stand it asks them to make way. Nothing otherwise.
std::optional<CPassEnd> StepAmongSquads(CUnit& unit, i32 x, i32 y, i32 layer, const CPlanningPass& p) {
  const i32 count = QueuedStepCount(unit.pathSteps);
  if ((unit.pathSteps & kStepsOnTarget) && count <= kApproachSteps && (unit.goalFlags & kGoalApproach) &&
      AllQueuedCellsTaken(x, y, layer, unit.pathSteps, true)) {
    unit.pathSteps = EmptyStepQueue(unit.pathSteps);
    unit.savedPathSteps = unit.pathSteps;
    if (!SpreadOut(unit, x, y, layer)) return Answer(kStepNone);
    return kPassReplan;
  }
  if (!(unit.goalFlags & kGoalApproach) && StandsOnGoal(unit, p.nx, p.ny, layer)) {
    const u64 before = unit.pathSteps;
    unit.pathSteps = EmptyStepQueue(unit.pathSteps);
    CollectHumanSquadsInCell(0xFFFF, 0, p.nx, p.ny, layer, SquadsAhead());
    return Answer(unit.RequestMakeWayFromSquads(p.nx, p.ny, layer, SquadsAhead(), p.d, count, before));
  }
  return std::nullopt;
}

// The building standing in the way of the last queued step guides the unit in from now on.
i32 EnterBuilding(CUnit& unit, i32 x, i32 y, i32 layer, bool commit, const CPlanningPass& p) {
  CObjectRef<CMapObject> found;
  CMapObject* building = FindObjectAtCell(2, p.nx, p.ny, layer, found, &unit);
  if (!building) return -kNoBuildingWait;
  const i32 back = kDirOpposite[p.d];
  const i32 r = building->GuideUnit(&unit, x + kDirDx[back], y + kDirDy[back]);
  if (r < 0 || r > 7) return r;
  unit.flags |= kUnitGuided | kUnitBusy;
  if (unit.HasCellOccupancy(kCellIdleUnit, x, y, layer)) unit.SetCellOccupancy(kCellBusyUnit, x, y, layer);
  return unit.GetNextStepDirection(x, y, layer, commit);
}

// A cell still blocked after the searches: near the goal with every queued cell taken the unit
// stops (a squad spreads out), a building ahead takes it in, else the unit facing the cell asks
// who stands there to make way, and waits.
CPassEnd AnswerBlockedCell(CUnit& unit, i32 x, i32 y, i32 layer, bool commit, bool squad, u64 before,
                           const CPlanningPass& p) {
  const i32 count = QueuedStepCount(before);
  if ((p.ahead == kCellIdleUnit || p.ahead == kCellBusyUnit) && (before & kStepsOnTarget) &&
      count <= kApproachSteps && (unit.goalFlags & kGoalApproach) &&
      AllQueuedCellsTaken(x, y, layer, before, false)) {
    unit.pathSteps = EmptyStepQueue(unit.pathSteps);
    unit.savedPathSteps = unit.pathSteps;
    if (!squad || !SpreadOut(unit, x, y, layer)) return Answer(kStepNone);
    return kPassReplan;
  }
  if (p.ahead == kCellStructure && count == 1) return Answer(EnterBuilding(unit, x, y, layer, commit, p));
  unit.pathSteps = EmptyStepQueue(unit.pathSteps);
  if (!commit && unit.angles.values[0] == kDirFacing[p.d]) {
    const i32 answer =
        p.ahead == kFriendlySquads
            ? unit.RequestMakeWayFromSquads(p.nx, p.ny, layer, SquadsAhead(), p.d, count, before)
            : unit.RequestMakeWay(p.nx, p.ny, layer, p.d, count, before);
    // A squad given a new goal answers 0, which is no direction: look again next tick.
    return Answer(answer == 0 ? -1 : answer);
  }
  return Answer(-kTakenWait);
}

// A blocked step: the first time the route is searched again (if the search budget allows),
// the second time, into another region, with the link to it closed; then the blocked cell's
// answer.
CPassEnd HandleBlockedStep(CUnit& unit, i32 x, i32 y, i32 layer, bool commit, bool squad, i32& blocked,
                           CPlanningPass& p) {
  const u64 before = unit.pathSteps;
  if (blocked == 0) {
    ++blocked;
    unit.pathSteps = EmptyStepQueue(unit.pathSteps);
    if (!gSearchBudgetA.TryCharge()) {
      unit.savedPathSteps = unit.pathSteps;
      return Answer(-kNoBudgetWait);
    }
    p.reset = unit.routeRegions.GetSize() == 0;
    p.search = !p.reset;
    return kPassNext;
  }
  const i32 plane = unit.GetRoutePlane();
  if (blocked == 1 && RegionNodeOfCell(x, y, layer, plane) != RegionNodeOfCell(p.nx, p.ny, layer, plane)) {
    ++blocked;
    unit.pathSteps = EmptyStepQueue(unit.pathSteps);
    p.blockLink = true;
    p.search = true;
    return kPassNext;
  }
  return AnswerBlockedCell(unit, x, y, layer, commit, squad, before, p);
}

// The queued step: taken when its cell is free, its cell reserved; else what blocks it.
CPassEnd TryQueuedStep(CUnit& unit, i32 x, i32 y, i32 layer, bool commit, bool squad, i32& blocked,
                       CPlanningPass& p) {
  p.d = unit.StepDirection();
  p.nx = x + kDirDx[p.d];
  p.ny = y + kDirDy[p.d];
  p.ahead = OccupancyAhead(unit, x, y, layer, squad, p);
  if (p.ahead == 0 && squad && IsCellOnMap(p.nx, p.ny) &&
      cellMaps.squadPresence[layer][CellIndex(p.nx, p.ny)] != 0)
    if (std::optional<CPassEnd> end = StepAmongSquads(unit, x, y, layer, p)) return *end;
  if (p.ahead == 0) {
    unit.SetCellOccupancy(kCellReserved, p.nx, p.ny, layer);
    unit.flags |= kUnitStepping;
    return Answer(p.d);
  }
  return HandleBlockedStep(unit, x, y, layer, commit, squad, blocked, p);
}

// What a step costs on each cell kind for this unit.
void FillKindCosts(const CUnit& unit, u16 (&kindCosts)[16]) {
  const u32* access = unit.GetTerrainAccess();
  for (u32 kind = 0; kind < 16; ++kind) {
    const i32 groundClass = GroundClassOfKind(kind);
    kindCosts[kind] = groundClass == 0xFF ? 0 : u16(access[groundClass] > 0xFFFF ? 0xFFFF : access[groundClass]);
  }
}

// The route search: the region route anew from the goal on a reset, around the crossing or
// past the closed link when the pass set them. Without a route the unit keeps its facing as its
// step, and a squad spreads out.
CPassEnd SearchRoute(CUnit& unit, i32 x, i32 y, i32 layer, bool squad, const CPlanningPass& p) {
  if (p.reset) {
    unit.routeRegions.RemoveAll();
    unit.routeGoalX = unit.goalX;
    unit.routeGoalY = unit.goalY;
    unit.goalFlags = u16((unit.goalFlags & ~kGoalRouteLayer) | unit.GoalLayer());
    unit.pathSteps = 0;
  }
  u16 kindCosts[16] = {};
  FillKindCosts(unit, kindCosts);
  CSearchDetour detour;
  if (p.ahead == kCrossingAhead) {
    detour.x = p.nx;
    detour.y = p.ny;
    detour.layer = layer;
    detour.previous = GetOccupancyKind(p.nx, p.ny, layer);
    SetOccupancyKind(p.nx, p.ny, layer, kCellStructure);
  }
  const i32 plane = unit.GetRoutePlane();
  if (p.blockLink) {
    CRegionNode* own = RegionNodeOfCell(x, y, layer, plane);
    CRegionNode* next = RegionNodeOfCell(p.nx, p.ny, layer, plane);
    // A missing link blocks nothing.
    const i32 link = own && next ? own->FindLink(next) : -1;
    if (link >= 0) {
      detour.node = own;
      detour.link = link;
      own->SetLinkDisabled(link, 1);
    }
  }
  if (unit.pathSteps & kStepsRouteAmended) unit.routeRegions.RemoveAll();
  CLevel* world = currentWorld;
  if (!world) return Answer(kStepNone);
  unit.pathSteps = FindUnitRoute(*world, x, y, layer, unit.routeGoalX, unit.routeGoalY, unit.RouteGoalLayer(),
                                 plane ? kRouteAmphibious : 0, kindCosts,
                                 squad ? kSquadMarkerCosts : kVehicleMarkerCosts, unit.routeRegions);
  if (QueuedStepCount(unit.pathSteps) == 0) {
    const i32 facing = FacingIndexOf(unit.angles.values[0]);
    unit.pathSteps = u64(facing & 7);
    if (!squad || !SpreadOut(unit, x, y, layer)) return Answer(kStepNone);
    return kPassReplan;
  }
  return kPassNext;
}

// The planning passes: the queued step when its cell is free, else what blocks it and the
// route searched again, kMaxPlanningPasses times at most.
i32 PlanNextStep(CUnit& unit, i32 x, i32 y, i32 layer, bool commit, bool replan) {
  const bool squad = unit.IsSquad() != 0;
  const CSquadsAheadScope squadsAheadScope;
  i32 blocked = 0;
  for (i32 pass = 0; pass < kMaxPlanningPasses; ++pass) {
    CPlanningPass p;
    p.reset = replan;
    if (!p.reset && QueuedStepCount(unit.pathSteps) == 0) {
      p.reset = unit.routeRegions.GetSize() == 0;
      p.search = !p.reset;
    }
    if (!p.reset && !p.search) {
      const CPassEnd end = TryQueuedStep(unit, x, y, layer, commit, squad, blocked, p);
      if (end.kind == CPassEnd::kAnswer) return end.answer;
      if (end.kind == CPassEnd::kReplan) {
        replan = true;
        continue;
      }
    }
    const CPassEnd end = SearchRoute(unit, x, y, layer, squad, p);
    if (end.kind == CPassEnd::kAnswer) return end.answer;
    replan = end.kind == CPassEnd::kReplan;
  }
  return kStepNone;
}

}  // namespace

i32 CUnit::GetNextStepDirection(i32 x, i32 y, i32 layer, bool commit) {
  if (flags & kUnitStepping) return StepDirection();
  if (CStepAnswer answer = ReleaseHandOver(*this, x, y, layer, commit)) return *answer;
  NoteSquadRequests(*this, x, y, layer);
  if (CStepAnswer answer = AnswerYield(*this, x, y, layer, commit)) return *answer;
  if (flags & kUnitWaiting) return -kWaitingWait;
  if (flags & kUnitGuided) {
    const i32 guided = FollowGuidance(x, y, layer, commit);
    if (guided != kGuidanceEnded) return guided;
    flags &= ~(kUnitGuided | kUnitBusy);
  }
  // A route that a sector rebuild left stale is planned again from here and the queued steps
  // stay, as a load, which saves no route, plans it; planned from a node on it, a route is the
  // rest of the one it replaces. The regions behind the unit go, which a load has not either.
  const bool stale = routeRegions.GetSize() > 0 && RouteIsStale(routeRegions) && QueuedStepCount(pathSteps) > 0;
  if (routeToRebuild || stale) {
    routeToRebuild = false;
    if (stale) routeRegions.RemoveAll();
    if (routeRegions.GetSize() == 0)
      PlanUnitNodeRoute(x, y, layer, routeGoalX, routeGoalY, RouteGoalLayer(), GetRoutePlane() ? kRouteAmphibious : 0,
                        routeRegions);
  }
  DropRegionsBehind(routeRegions, RegionNodeOfCell(x, y, layer, GetRoutePlane()));
  bool replan = RouteIsStale(routeRegions);
  if (commit) pathSteps = TakeQueuedStep(pathSteps);
  if (!replan && (routeGoalX != goalX || routeGoalY != goalY || RouteGoalLayer() != GoalLayer()))
    replan = !KeepRouteForNewGoal();
  CountDownGoal(*this, x, y, layer);
  if (goalX == x && goalY == y && GoalLayer() == layer && QueuedStepCount(pathSteps) == 0) {
    if (!IsSquad() || !SpreadOut(*this, x, y, layer)) return kStepArrived;
    replan = true;
  }
  return PlanNextStep(*this, x, y, layer, commit, replan);
}
