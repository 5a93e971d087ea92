// Make-way negotiation on the ground: a blocked unit asks the occupant of the cell it wants,
// the occupant weighs each step aside (recursively, through those in its way), and the
// cheapest is carried out while the requester waits for the hand-over.
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/path_regions.h"
#include "gamedata/search_pass.h"
#include "objects/cell_occupancy.h"
#include "units/make_way_air.h"
#include "units/step_queue.h"
#include "units/unit.h"
#include "units/unit_rest.h"
#include "units/unit_motion_values.h"

namespace {

// Chains of pushes deeper than this are refused; the same on every peer.
constexpr i32 kMaxMakeWayNesting = 12;
// RequestMakeWay and RequestMakeWayFromSquads answer with a negative number of ticks when the
// asker has to wait; this is that wait when there is nobody who can be asked.
constexpr i32 kNobodyWait = 20;
constexpr i32 kBlockedSquadTicks = 20;
// A unit with any of these flags turns down a kUnitReleased request. The set includes
// kUnitReleased itself, so a unit already making way on such a request cannot be given a second
// one.
constexpr u32 kGroundRefusal =
    kUnitWaiting | kUnitYielded | kUnitReleased | kUnitGuided | kUnitBusy | kUnitHeld;
constexpr u32 kOtherRefusal = kUnitYielded | kUnitGuided | kUnitSquadRequest | kUnitSquadPush;
constexpr i32 kNoCost = 0x7FFFFFFF;

bool AtRest(const CUnit& unit) {
  return unit.stepDeltaX == 0 && unit.stepDeltaY == 0 && unit.stepDeltaDir == 0 &&
         unit.stepDeltaPose == 0 && !(unit.flags & kUnitStepping);
}

// A unit at rest yields zero or less, so callers test for > 0 and a resting unit passes whatever
// its countdown still holds.
i32 BusyTime(CUnit& unit) {
  return AtRest(unit) ? -i32(unit.stepCountdown) : unit.EstimateStepTicks(0, nullptr);
}

bool IsAirborne(const CUnit& unit) {
  const i32 movementClass = unit.GetMovementClassOfRecord();
  return movementClass >= 3 && movementClass <= 5 &&
         !(unit.flags & (kUnitLanded | kUnitLiftingOff));
}

// Once the pass counter wraps, its numbers are used again, and an old stamp could equal the
// current pass and bring back a stale cost.
void ClearEveryStamp() {
  for (i32 block = 0; block < kBlockCount; ++block)
    WalkBlockList(block, [](CObjectBase* entry) {
      if (CUnit* unit = AsUnit(AsGeneric(entry))) unit->makeWayStamp = 0;
      return false;
    });
}

// The unit is stamped as already weighed, with cost -1. A chain of pushes that comes round to it
// therefore gets a refusal and cannot push the one who asked.
void TakeNewPass(CUnit& unit) {
  bool wrapped = false;
  const u16 pass = NextSearchPass(&wrapped);
  if (wrapped) ClearEveryStamp();
  unit.makeWayStamp = pass;
  unit.makeWayCost = -1;
}

bool HasFriendlyObjects(CUnit& unit, i32 x, i32 y, i32 layer) {
  if (cellMaps.squadPresence[layer][CellIndex(x, y)] == 0) return false;
  // The array is static and shared by all calls, so it is emptied before returning; otherwise it
  // would go on holding references to the objects found.
  static CObjectRefArray found;
  u16 mask = 0;
  CollectObjectsInCell(AlliesOf(unit), 0, x, y, layer, found, &mask);
  const bool any = found.GetSize() != 0;
  found.RemoveAll();
  return any;
}

// Packs three bits per direction, the first step lowest. The steps {2, 6} give 2 | 6 << 3 = 50,
// with the count 2 placed at kStepCountShift.
u64 QueueOf(std::initializer_list<i32> steps) {
  u64 queue = kStepsRouteAmended;
  i32 i = 0;
  for (i32 d : steps) queue |= u64(d & 7) << (3 * i++);
  return queue | u64(i) << kStepCountShift;
}

// The unit is under way toward a goal elsewhere and its next (or last) step is `direction`.
bool HeadsInto(CUnit& unit, i32 direction) {
  const bool underWay = unit.GetState() == kUnitStateMoving || (unit.flags & kUnitMoving);
  return underWay && !StandsOnGoal(unit, unit.GetCellX(), unit.GetCellY(), unit.GetLevel()) &&
         unit.StepDirection() == direction;
}

// Ground evaluation: eight steps aside and, along the requester's path, the step ahead.
i32 EvaluateOnGround(CUnit& unit, i32 depth, u64 steps, u32 forbidden, i32 climb, i32 nesting) {
  const i32 x = unit.GetCellX();
  const i32 y = unit.GetCellY();
  const i32 layer = unit.GetLevel();
  const i32 ahead = i32(steps & 7);
  const bool squad = unit.IsSquad() != 0;
  i32 best = kNoCost;
  // Passes 0 to 7 try the directions in order and pass 8 tries the step ahead. With depth 2 and
  // ahead 3, direction 3 is skipped in its turn and weighed last; with depth 0 it is an ordinary
  // step aside and there is no ninth pass.
  for (i32 i = 0; i < 9; ++i) {
    if (i == 8 && depth < 1) break;
    if (i < 8 && depth >= 1 && i == ahead) continue;
    const i32 d = i < 8 ? i : ahead;
    if (!IsStepOpenTo(unit, x, y, layer, d) || (forbidden >> d) & 1) continue;
    const i32 tx = x + kDirDx[d];
    const i32 ty = y + kDirDy[d];
    const u32 occupancy = GetOccupancyKind(tx, ty, layer);
    i64 cost = 0;
    bool accepted = false;
    if (occupancy == 0) {
      if (!squad && HasFriendlyObjects(unit, tx, ty, layer)) continue;
      cost = unit.EstimateStepTicks(1, &d);
      accepted = i == 8 ? 3 * cost < best : cost < best;
    } else if (occupancy <= kCellBusyUnit && !squad) {
      CUnit* next = GroundUnitOnCell(tx, ty, layer, &unit);
      if (!next) continue;
      // The neighbour is weighed one step further along the requester's path. Its cost is added to
      // this unit's own step: 12 for the neighbour and 8 here make 20.
      const i32 r = EvaluateMakeWayNested(*next, kUnitReleased, depth - 1, TakeQueuedStep(steps), forbidden,
                                   climb, nesting + 1);
      if (r < 0) continue;
      cost = i64(r) + unit.EstimateStepTicks(1, &d);
      if (cost < 0) continue;
      accepted = i == 8 ? cost < 3 * i64(best) : cost < best;
    }
    if (!accepted) continue;
    best = i32(cost);
    // The low nibble keeps the best direction so far, and ExecuteMakeWay reads it later. Another
    // evaluation of this unit in between would replace the choice.
    unit.waitDirs = u8((unit.waitDirs & 0xF0) | d);
  }
  return best == kNoCost ? -1 : best;
}

}  // namespace

i32 EvaluateMakeWayNested(CUnit& unit, u32 request, i32 depth, u64 steps, u32 forbidden, i32 climb,
                          i32 nesting) {
  // A unit is weighed once per pass, and later questions get the stored cost. The -1 stored before
  // the recursion is what a circular chain finds, so it ends in a refusal.
  if (unit.makeWayStamp == CurrentSearchPass()) return unit.makeWayCost;
  unit.makeWayStamp = CurrentSearchPass();
  unit.makeWayCost = -1;
  // A squad in state 45 holds its ground whoever asks.
  if (unit.IsSquad() && unit.IsBoarding()) return -1;
  if (nesting > kMaxMakeWayNesting) return -1;
  u32 refusal = request == kUnitReleased ? kGroundRefusal : kOtherRefusal;
  if (request == kUnitSquadRequest) refusal |= kUnitBusy;
  if (unit.flags & refusal) return -1;
  i32 cost = 0;
  if (unit.IsFlyingClass()) {
    cost = EvaluateMakeWayInAir(unit, depth, steps, forbidden, climb, nesting);
  } else {
    const i32 busy = BusyTime(unit);
    // The wait goes back to this caller alone; the stored cost stays -1, so a second question in
    // the same pass gets a plain refusal.
    if (busy > 0) return -busy;
    cost = EvaluateOnGround(unit, depth, steps, forbidden, climb, nesting);
  }
  // The cost is stored in 16 bits, so 40000 becomes 32767 and does not turn negative, which would
  // read as a refusal.
  unit.makeWayCost = i16(cost > 0x7FFF ? 0x7FFF : cost);
  return unit.makeWayCost;
}

i32 CUnit::EvaluateMakeWay(u32 request, i32 depth, u64 steps, u32 forbiddenDirs, i32 climb) {
  return EvaluateMakeWayNested(*this, request, depth, steps, forbiddenDirs, climb, 0);
}

i32 CUnit::RequestMakeWay(i32 x, i32 y, i32 layer, i32 waitDir, i32 partnerDir, i32 count,
                          u64 steps) {
  // Over the cell the occupant is whoever holds that altitude level.
  const bool byAltitude = waitDir > 8 || (waitDir < 8 && IsAirborne(*this));
  // The layer argument is an altitude level in the first case and a ground layer in the second.
  CUnit* occupant = byAltitude ? FlyerHoldingLevel(x, y, layer, this) : GroundUnitOnCell(x, y, layer, this);
  if (!occupant) return -kNobodyWait;
  if (occupant->IsFlyingClass()) {
    if (!IsSettled(*this)) return -kNobodyWait;
  } else {
    const i32 busy = BusyTime(*occupant);
    // One tick more than the occupant still needs: 7 busy ticks give -8.
    if (busy > 0) return -(busy + 1);
  }
  // Without a new pass the evaluation below could return costs stored for an earlier request.
  TakeNewPass(*this);
  if (IsSquad() && !occupant->IsSquad()) {
    if (occupant->flags & kUnitMoving) return -kNobodyWait;
    i32 sx = x, sy = y, sl = layer;
    if (IsSquadCrowded(*this, x, y, layer) && FindSpreadCell(&sx, &sy, &sl)) {
      SetGoal(sx, sy, layer, 0xFF, 0xFF, -1);
      return 0;
    }
    // Equal to the arrival answer on purpose: the squad stops short of the cell.
    return kStepArrived;
  }
  const i32 climb = IsAirborne(*this) ? 0 : 2;
  i32 e = occupant->EvaluateMakeWay(kUnitReleased, count, steps, 0, climb);
  if (waitDir < 8 && !byAltitude && !IsFlyingClass() && !occupant->IsFlyingClass() &&
      HeadsInto(*occupant, kDirOpposite[waitDir]) && stepCountdown == 0 && !(flags & kUnitStepping)) {
    // Head-on, the one who clears the way sooner gives way; pushing the occupant back alone
    // lets two units drive each other to and fro along a corridor.
    const i32 back = kDirOpposite[waitDir];
    // Between segments the last one's deltas move nothing any more: this unit is at rest.
    stepDeltaX = stepDeltaY = stepDeltaPose = 0;
    // AtRest looks at all four deltas. One left over would make BusyTime return an estimate, and
    // this unit could then refuse in its own evaluation below.
    stepDeltaDir = 0;
    const u64 theirSteps = occupant->StepDirection() == back &&
                                   QueuedStepCount(occupant->pathSteps) > 0
                               ? occupant->pathSteps
                               : QueueOf({back});
    // The roles are swapped: the occupant now counts as the asker, so this unit's chain cannot
    // push it, and this unit can be weighed afresh.
    TakeNewPass(*occupant);
    const i32 own = EvaluateMakeWay(kUnitReleased, QueuedStepCount(theirSteps), theirSteps, 0, climb);
    // A tie leaves the occupant to give way. With e = 12, this unit yields at 9 but not at 12; if
    // the occupant refused, any cost of its own that is not negative will do.
    if (own >= 0 && (e < 0 || own < e)) {
      occupant->flags = (occupant->flags | kUnitWaiting) & ~(kUnitYielded | kUnitReleased);
      occupant->waitDirs = u8(back | 0xF0);
      occupant->pathSteps = EmptyStepQueue((occupant->pathSteps & ~u64(7)) | u64(back));
      // This must follow the evaluation above directly, as it carries out the direction that
      // evaluation left in waitDirs.
      const i32 s = ExecuteMakeWay(kUnitReleased, own, back);
      return (flags & kUnitStepping) ? StepDirection() : -s;
    }
    // The occupant's chain is weighed again, since this unit's pass may have touched it.
    TakeNewPass(*this);
    e = occupant->EvaluateMakeWay(kUnitReleased, count, steps, 0, climb);
  }
  if (e < 0) return e;
  flags = (flags | kUnitWaiting) & ~(kUnitYielded | kUnitReleased);
  waitDirs = u8(waitDir | 0xF0);
  return -occupant->ExecuteMakeWay(kUnitReleased, e, partnerDir);
}

i32 CUnit::RequestMakeWayFromSquads(i32 x, i32 y, i32 layer, CObjectRefArray& squads,
                                    i32 direction, i32 count, u64 steps) {
  const u16 allies = AlliesOf(*this);
  const u32 request = IsSquad() ? kUnitSquadRequest : kUnitSquadPush;
  i32 best = kNoCost;
  // Each squad that agrees moves at once, and the smallest result only sets the wait. A refusal of
  // -1 counts as 1 tick, so beside a squad that needs 15 the answer is -1.
  for (i32 i = 0; i < squads.GetSize(); ++i) {
    CUnit* squad = AsUnit(AsGeneric(squads[i].Get()));
    if (!squad || squad->GetCellX() != x || squad->GetCellY() != y || squad->GetLevel() != layer)
      continue;
    CObjectOwner* owner = squad->GetPlayer();
    const i32 n = owner ? owner->GetIffNumber() : -1;
    if (n < 0 || !((allies >> n) & 1)) continue;
    if (BusyTime(*squad) > 0) continue;
    // A squad that has just moved may have reserved a cell, so the next one is weighed in a new
    // pass and not from stored costs.
    TakeNewPass(*this);
    const i32 e = squad->EvaluateMakeWay(request, count, steps, 0, IsAirborne(*this) ? 0 : 2);
    i32 v = -e;
    if (e >= 0) {
      waitDirs = u8(direction | 0xF0);
      v = squad->ExecuteMakeWay(request, e, direction);
    }
    if (v <= best) best = v;
  }
  return best == kNoCost ? -kNobodyWait : -best;
}

// Needs a preceding evaluation that accepted, since the low nibble of waitDirs is the direction to
// take. The high nibble receives the partner's direction: d = 5 and partner 2 give 0x25.
i32 CUnit::ExecuteMakeWay(u32 request, i32 cost, i32 partnerDir) {
  const i32 d = waitDirs & 15;
  waitDirs = u8(d | partnerDir << 4);
  if (request == kUnitReleased)
    flags &= ~(kUnitWaiting | kUnitYielded | kUnitReleased);
  else
    flags &= ~(kUnitYielded | kUnitSquadRequest | kUnitSquadPush);
  if (IsFlyingClass()) return ExecuteMakeWayInAir(*this, d, cost);
  if (d > 7) return 1;
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 layer = GetLevel();
  const i32 tx = x + kDirDx[d];
  const i32 ty = y + kDirDy[d];
  const bool onGoal = StandsOnGoal(*this, x, y, layer);
  auto queueOnGoal = [&]() {
    // A goal that moves with the unit is shifted to the new cell. Otherwise the unit keeps its
    // goal and queues two steps, aside and back again.
    if (goalFlags & kGoalMovesWithUnit) {
      goalX = u8(tx);
      goalY = u8(ty);
      goalFlags = u16(0xFFFC | (layer ? 2 : 0) | RouteGoalLayer());
      pathSteps = QueueOf({d});
    } else {
      pathSteps = QueueOf({d, kDirOpposite[d]});
    }
    SetIdle(1);
    if (!(flags & kUnitMoving)) SetStateAndSettle(kUnitStateMoving);
  };
  if (GetOccupancyKind(tx, ty, layer) == 0) {
    flags |= request;
    if (onGoal)
      queueOnGoal();
    else
      pathSteps = QueueOf({d});
    savedPathSteps = pathSteps;
    const i32 plane = GetRoutePlane();
    CRegionNode* here = RegionNodeOfCell(x, y, layer, plane);
    CRegionNode* there = RegionNodeOfCell(tx, ty, layer, plane);
    routeRegions.RemoveAll();
    routeRegions.Add(CRefPtr<CRegionNode>(here));
    if (there != here) routeRegions.Add(CRefPtr<CRegionNode>(there));
    // Copied after queueOnGoal, which may have moved the goal, so that the route and the goal
    // agree.
    routeGoalX = goalX;
    routeGoalY = goalY;
    if (IsSquad()) ReactToPush();
    if (IsSettled(*this)) stepCountdown = 1;
    flags |= kUnitStepping;
    // The cell is reserved at once, so that units weighed after this one no longer find it free.
    SetCellOccupancy(kCellReserved, tx, ty, layer);
    waitTicks = WaitTicksOfCost(cost);
    return EstimateStepTicks(1, &d) + 1;
  }
  // The evaluation accepts just free cells for a squad, so a squad gets here when the cell was
  // filled in the meantime. It pushes nobody and answers with a short wait.
  if (IsSquad()) return kBlockedSquadTicks;
  // The push runs down the chain: the unit ahead carries out the direction stored when it was
  // weighed, while this one waits with its step queued.
  if (CUnit* next = GroundUnitOnCell(tx, ty, layer, this)) next->ExecuteMakeWay(kUnitReleased, cost, d);
  flags |= kUnitWaiting;
  stepCountdown = stepDuration = kLongWait;
  waitTicks = kBlockedSquadTicks;
  if (onGoal)
    queueOnGoal();
  else
    pathSteps = u64(d) | 1ull << kStepCountShift;
  savedPathSteps = pathSteps;
  routeRegions.RemoveAll();
  return EstimateStepTicks(1, &d) + 1;
}
