// Route following: the next cell from the step queue, reserved before the unit moves, the
// region route kept while the goal stays on it, the hand-over to a unit waiting behind, and
// the rationed re-planning around a blocked cell.
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/path_regions.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "units/movement_budgets.h"
#include "units/movement_segments.h"
#include "units/step_queue.h"
#include "units/unit_rest.h"
#include "units/unit.h"

namespace {

constexpr u16 kVehicleMarkerCosts[8] = {0, 64, 256, 4096, 65535, 65535, 65535, 0};
constexpr u16 kSquadMarkerCosts[8] = {0, 256, 32768, 32768, 65535, 65535, 65535, 0};
constexpr i32 kMaxPlanningPasses = 100;
constexpr i32 kTakenWait = 20;
constexpr i32 kNoBuildingWait = 2000;
constexpr i32 kGuidedOffGroundWait = 200;
constexpr i32 kGuidanceTakenOver = i32(0x80000002u);
// Not an answer of the guidance: it has ended and the unit plans for itself.
constexpr i32 kGuidanceEnded = i32(0x80000003u);
constexpr i32 kApproachSteps = 4;
constexpr i32 kReusedRouteRegions = 4;
constexpr u32 kOffMap = 5;
constexpr u32 kCrossing = 6;
constexpr u32 kFriendlySquads = 7;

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

i32 CUnit::GetNextStepDirection(i32 x, i32 y, i32 layer, bool commit) {
  if (flags & kUnitStepping) return StepDirection();
  if (flags & kUnitReleased) {
    const i32 back = kDirOpposite[StepDirection()];
    const i32 bx = x + kDirDx[back];
    const i32 by = y + kDirDy[back];
    const i32 from = waitDirs >> 4;
    CUnit* waiter = nullptr;
    if (from < 8) {
      const i32 opposite = kDirOpposite[from];
      waiter = GroundUnitOnCell(bx + kDirDx[opposite], by + kDirDy[opposite], layer, this);
      if (OccupancyAt(bx, by, layer) != kCellStructure) {
        if (!waiter) {
          flags &= ~kUnitReleased;
          return -kTakenWait;
        }
        waiter->SetCellOccupancy(kCellReserved, bx, by, layer);
      }
    }
    if (from < 8) {
      if (!waiter || !IsSettled(*waiter)) {
        flags &= ~kUnitReleased;
        return -kTakenWait;
      }
      waiter->stepCountdown = 1;
      waiter->flags = (waiter->flags | kUnitStepping | kUnitReleased) & ~kUnitWaiting;
      if (commit) pathSteps = TakeQueuedStep(pathSteps);
      flags = (flags | kUnitYielded) & ~kUnitReleased;
    } else {
      flags &= ~kUnitReleased;
    }
  }
  if (flags & (kUnitSquadRequest | kUnitSquadPush)) {
    flags &= ~(kUnitSquadRequest | kUnitSquadPush);
    if (goalX != x || goalY != y || GoalLayer() != layer) flags |= kUnitPausePending;
  }
  if (flags & kUnitYielded) {
    if (commit) return kStepNone;
    flags &= ~kUnitYielded;
    if (QueuedStepCount(pathSteps) > 0) {
      const i32 d = StepDirection();
      goalX = u8(x + kDirDx[d]);
      goalY = u8(y + kDirDy[d]);
      SetGoalLayer(layer);
      pathSteps = u64(d) | (pathSteps & kStepsRouteAmended);
    }
    return -i32(waitTicks);
  }
  if (flags & kUnitWaiting) return -kWaitingWait;
  if (flags & kUnitGuided) {
    const i32 guided = FollowGuidance(x, y, layer, commit);
    if (guided != kGuidanceEnded) return guided;
    flags &= ~(kUnitGuided | kUnitBusy);
  }
  bool replan = RouteIsStale(routeRegions);
  if (commit) pathSteps = TakeQueuedStep(pathSteps);
  if (!replan && (routeGoalX != goalX || routeGoalY != goalY ||
                  RouteGoalLayer() != GoalLayer()))
    replan = !KeepRouteForNewGoal();
  if (!(goalFlags & kGoalNoCountdown)) {
    const i32 countdown = GoalCountdown();
    if (countdown == 0) {
      goalX = u8(x);
      goalY = u8(y);
      SetGoalLayer(layer);
      goalFlags |= kGoalNoCountdown;
    } else {
      SetGoalCountdown(countdown - 1);
    }
  }
  const bool squad = IsSquad() != 0;
  if (goalX == x && goalY == y && GoalLayer() == layer && QueuedStepCount(pathSteps) == 0) {
    if (!squad || !SpreadOut(*this, x, y, layer)) return kStepArrived;
    replan = true;
  }
  const CSquadsAheadScope squadsAheadScope;
  i32 blocked = 0;
  for (i32 pass = 0; pass < kMaxPlanningPasses; ++pass) {
    bool reset = replan;
    bool search = false;
    u32 v = 0;
    i32 d = 0;
    i32 nx = x;
    i32 ny = y;
    bool blockLink = false;
    if (!reset && QueuedStepCount(pathSteps) == 0) {
      reset = routeRegions.GetSize() == 0;
      search = !reset;
    }
    if (!reset && !search) {
      d = StepDirection();
      nx = x + kDirDx[d];
      ny = y + kDirDy[d];
      v = OccupancyAt(nx, ny, layer);
      if (v == 0 && d >= 4) {
        const i32 a = d & 3;
        const i32 b = (d + 3) & 3;
        const i32 ax = x + kDirDx[a], ay = y + kDirDy[a];
        const i32 bx = x + kDirDx[b], by = y + kDirDy[b];
        if (OccupancyAt(ax, ay, layer) == kCellReserved && OccupancyAt(bx, by, layer) == kCellReserved) {
          CUnit* atB = GroundUnitOnCell(bx, by, layer, this);
          if (atB ? SteppingToward(atB, ((d + 1) & 3) + 4)
                  : SteppingToward(GroundUnitOnCell(ax, ay, layer, this), ((d - 1) & 3) + 4))
            v = kCrossing;
        }
      }
      if (v == 0 && !squad && IsCellOnMap(nx, ny) &&
          cellMaps.squadPresence[layer][CellIndex(nx, ny)] != 0) {
        // A vehicle never drives into its own side's squads; enemies are run over.
        CollectHumanSquadsInCell(AlliesOf(*this), 0, nx, ny, layer, SquadsAhead());
        if (SquadsAhead().GetSize() != 0) v = kFriendlySquads;
      }
      if (v == 0 && squad && IsCellOnMap(nx, ny) &&
          cellMaps.squadPresence[layer][CellIndex(nx, ny)] != 0) {
        const i32 count = QueuedStepCount(pathSteps);
        if ((pathSteps & kStepsOnTarget) && count <= kApproachSteps && (goalFlags & kGoalApproach) &&
            AllQueuedCellsTaken(x, y, layer, pathSteps, true)) {
          pathSteps = EmptyStepQueue(pathSteps);
          savedPathSteps = pathSteps;
          if (!SpreadOut(*this, x, y, layer)) return kStepNone;
          replan = true;
          continue;
        }
        if (!(goalFlags & kGoalApproach) && StandsOnGoal(*this, nx, ny, layer)) {
          const u64 before = pathSteps;
          pathSteps = EmptyStepQueue(pathSteps);
          CollectHumanSquadsInCell(0xFFFF, 0, nx, ny, layer, SquadsAhead());
          return RequestMakeWayFromSquads(nx, ny, layer, SquadsAhead(), d, count, before);
        }
      }
      if (v == 0) {
        SetCellOccupancy(kCellReserved, nx, ny, layer);
        flags |= kUnitStepping;
        return d;
      }
      const u64 before = pathSteps;
      if (blocked == 0) {
        ++blocked;
        pathSteps = EmptyStepQueue(pathSteps);
        if (!gSearchBudgetA.TryCharge()) {
          savedPathSteps = pathSteps;
          return -kNoBudgetWait;
        }
        reset = routeRegions.GetSize() == 0;
        search = !reset;
      } else if (blocked == 1 && RegionNodeOfCell(x, y, layer, GetRoutePlane()) !=
                                     RegionNodeOfCell(nx, ny, layer, GetRoutePlane())) {
        ++blocked;
        pathSteps = EmptyStepQueue(pathSteps);
        blockLink = true;
        search = true;
      } else {
        const i32 count = QueuedStepCount(before);
        if ((v == kCellIdleUnit || v == kCellBusyUnit) && (before & kStepsOnTarget) &&
            count <= kApproachSteps && (goalFlags & kGoalApproach)) {
          if (AllQueuedCellsTaken(x, y, layer, before, false)) {
            pathSteps = EmptyStepQueue(pathSteps);
            savedPathSteps = pathSteps;
            if (!squad || !SpreadOut(*this, x, y, layer)) return kStepNone;
            replan = true;
            continue;
          }
        }
        if (v == kCellStructure && count == 1) {
          CObjectRef<CMapObject> found;
          CMapObject* building = FindObjectAtCell(2, nx, ny, layer, found, this);
          if (!building) return -kNoBuildingWait;
          const i32 back = kDirOpposite[d];
          const i32 r = building->GuideUnit(this, x + kDirDx[back], y + kDirDy[back]);
          if (r < 0 || r > 7) return r;
          flags |= kUnitGuided | kUnitBusy;
          if (HasCellOccupancy(kCellIdleUnit, x, y, layer)) SetCellOccupancy(kCellBusyUnit, x, y, layer);
          return GetNextStepDirection(x, y, layer, commit);
        }
        pathSteps = EmptyStepQueue(pathSteps);
        if (!commit && angles.values[0] == kDirFacing[d]) {
          const i32 answer = v == kFriendlySquads
                                 ? RequestMakeWayFromSquads(nx, ny, layer, SquadsAhead(), d, count, before)
                                 : RequestMakeWay(nx, ny, layer, d, count, before);
          // A squad given a new goal answers 0, which is no direction: look again next tick.
          return answer == 0 ? -1 : answer;
        }
        return -kTakenWait;
      }
    }
    if (reset) {
      routeRegions.RemoveAll();
      routeGoalX = goalX;
      routeGoalY = goalY;
      goalFlags = u16((goalFlags & ~kGoalRouteLayer) | GoalLayer());
      pathSteps = 0;
      replan = false;
    }
    u16 kindCosts[16] = {};
    const u32* access = GetTerrainAccess();
    for (u32 kind = 0; kind < 16; ++kind) {
      const i32 groundClass = GroundClassOfKind(kind);
      kindCosts[kind] = groundClass == 0xFF ? 0 : u16(access[groundClass] > 0xFFFF ? 0xFFFF : access[groundClass]);
    }
    CSearchDetour detour;
    if (v == kCrossing) {
      detour.x = nx;
      detour.y = ny;
      detour.layer = layer;
      detour.previous = GetOccupancyKind(nx, ny, layer);
      SetOccupancyKind(nx, ny, layer, kCellStructure);
    }
    const i32 plane = GetRoutePlane();
    if (blockLink) {
      CRegionNode* own = RegionNodeOfCell(x, y, layer, plane);
      CRegionNode* next = RegionNodeOfCell(nx, ny, layer, plane);
      // A missing link blocks nothing.
      const i32 link = own && next ? own->FindLink(next) : -1;
      if (link >= 0) {
        detour.node = own;
        detour.link = link;
        own->SetLinkDisabled(link, 1);
      }
    }
    if (pathSteps & kStepsRouteAmended) routeRegions.RemoveAll();
    CLevel* world = currentWorld;
    if (!world) return kStepNone;
    pathSteps = FindUnitRoute(*world, x, y, layer, routeGoalX, routeGoalY, RouteGoalLayer(),
                              plane ? kRouteAmphibious : 0, kindCosts,
                              squad ? kSquadMarkerCosts : kVehicleMarkerCosts, routeRegions);
    if (QueuedStepCount(pathSteps) == 0) {
      const i32 facing = FacingIndexOf(angles.values[0]);
      pathSteps = u64(facing & 7);
      if (!squad || !SpreadOut(*this, x, y, layer)) return kStepNone;
      replan = true;
    }
  }
  return kStepNone;
}
