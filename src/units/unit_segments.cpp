// The unit's ground segments: the next segment chosen from the step answer with the cell
// marks and block presence that go with it, the base ticks, and the time estimate that
// replays the same fill on copies.
#include <cstdlib>

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/battle_statistics.h"
#include "objects/cell_occupancy.h"
#include "objects/object_owner.h"
#include "units/movement_segments.h"
#include "units/step_queue.h"
#include "units/unit.h"
#include "units/unit_record.h"
#include "units/unit_rest.h"
#include "units/unit_motion_values.h"

namespace {

constexpr i32 kBaseTicks[3][7] = {
    {3, 8, 8, 0, 0, 8, 0},
    {3, 4, 4, 4, 4, 8, 0},
    {3, 3, 3, 3, 8, 8, 8},
};
constexpr u32 kMovingFlagByte = 0x10;
constexpr u32 kUnitSecondBusy = 0x400000;
constexpr u32 kHandOverFlags = kUnitWaiting | kUnitYielded | kUnitReleased | kUnitGuided |
                               kUnitSquadRequest | kUnitSquadPush;

CSegmentPlan PlanOf(const CUnit& unit) {
  CSegmentPlan plan;
  plan.x = unit.position.x;
  plan.y = unit.position.y;
  plan.facing = unit.angles.values[0];
  plan.pose = unit.animationFrame;
  plan.endX = unit.stepEndX;
  plan.endY = unit.stepEndY;
  plan.endDir = unit.stepEndDir;
  plan.curve = unit.stepCurve;
  plan.arcEnd = unit.stepArcEnd;
  plan.arcDelta = unit.stepArcDelta;
  plan.endPose = unit.stepEndPose;
  plan.deltaX = unit.stepDeltaX;
  plan.deltaY = unit.stepDeltaY;
  plan.deltaDir = unit.stepDeltaDir;
  plan.deltaPose = unit.stepDeltaPose;
  return plan;
}

void StorePlan(CUnit& unit, const CSegmentPlan& plan) {
  unit.animationFrame = plan.pose;
  unit.stepEndX = plan.endX;
  unit.stepEndY = plan.endY;
  unit.stepEndDir = plan.endDir;
  unit.stepCurve = plan.curve;
  unit.stepArcEnd = plan.arcEnd;
  unit.stepArcDelta = plan.arcDelta;
  unit.stepEndPose = plan.endPose;
  unit.stepDeltaX = plan.deltaX;
  unit.stepDeltaY = plan.deltaY;
  unit.stepDeltaDir = plan.deltaDir;
  unit.stepDeltaPose = plan.deltaPose;
  unit.stepDuration = plan.duration;
  unit.stepCountdown = plan.duration;
}

// The position's situation between segments: a crossing on an edge anchor, the legged
// poses, the end of a turn, or halted at the centre.
enum ESituation { kCrossing, kStoodUp, kWalked, kTurned, kHalted };

ESituation SituationOf(const CSegmentPlan& plan, i32 animationKind) {
  if (AnchorOf(plan.x, plan.y) < 8) return kCrossing;
  if (animationKind == 1 && plan.endPose == kPoseStoodUp) return kStoodUp;
  if (animationKind == 1 && plan.endPose == kPoseWalked) return kWalked;
  if (plan.deltaX == 0 && plan.deltaY == 0 && plan.deltaDir != 0) return kTurned;
  return kHalted;
}

}  // namespace

i32 CUnit::GetMoveCost(i32 movementRow, i32 terrainClass) {
  if (movementRow < 0 || movementRow > 2 || terrainClass < 0 || terrainClass > 6) return 0;
  return kBaseTicks[movementRow][terrainClass];
}

i32 CUnit::GetSegmentBaseTicks(i32 animationKind, i32 segmentKind) {
  if (segmentKind < 0 || segmentKind > 6) return 0;
  // Kinds without a row of their own move like kind 0.
  return GetMoveCost(animationKind >= 0 && animationKind < 3 ? animationKind : 0, segmentKind);
}

namespace {

// The next segment's kind, the step it is for and, for waits and pauses, its ticks.
struct CSegmentChoice {
  i32 kind = kSegmentIdle;
  i32 r = 0;
  i32 fixedTicks = 0;
};

// Arrived: the unit turns to the facing its goal asks for, or ends its move there.
void ArriveAtGoal(CUnit& unit, const CSegmentPlan& plan, CSegmentChoice& c) {
  const u8 finalFacing = u8(unit.goalFlags & 0xE0);
  if (!(unit.goalFlags & kGoalNoFacing) && finalFacing != plan.facing) {
    const i32 index = FacingIndexOf(finalFacing);
    unit.pathSteps = u64(index) | kStepsRouteAmended;
    c.kind = kSegmentTurn;
    c.r = index;
    return;
  }
  if (!(unit.goalFlags & kGoalKeepPosition)) unit.SetIdle(0);
  c.kind = kSegmentIdle;
}

// Told to wait: with nothing queued and no hand-over under way the unit first turns toward
// its queued step; otherwise it waits the answer's ticks.
void WaitOrFaceQueuedStep(CUnit& unit, const CSegmentPlan& plan, CSegmentChoice& c) {
  const i32 queued = unit.StepDirection();
  if (!(unit.flags & kHandOverFlags) && QueuedStepCount(unit.pathSteps) == 0 &&
      kDirFacing[queued] != plan.facing) {
    c.kind = kSegmentTurn;
    c.r = queued;
    return;
  }
  c.kind = kSegmentWait;
  c.fixedTicks = -c.r;
}

// A squad asked to pause holds still for the pause ticks and gives up the cell it reserved.
void PauseSquad(CUnit& unit, CSegmentChoice& c, bool stepped, i32 cx, i32 cy, i32 layer, i32* keep) {
  c.kind = kSegmentPause;
  unit.flags &= ~kUnitPausePending;
  *keep = 1;
  c.fixedTicks = kPauseTicks;
  if (stepped && (unit.flags & kUnitStepping)) {
    const i32 d = unit.StepDirection();
    unit.SetCellOccupancy(0, cx + kDirDx[d], cy + kDirDy[d], layer);
    unit.flags &= ~kUnitStepping;
  }
}

// At rest in its cell: the step answer becomes the next segment. A step moves or turns the
// unit, arriving turns it to its final facing or ends the move, a wait waits; a squad asked
// to pause pauses first.
void ChooseAtRest(CUnit& unit, CSegmentPlan& plan, CSegmentChoice& c, i32 cx, i32 cy, i32 layer,
                  i32 anim, bool squad, i32* keep) {
  c.r = unit.GetNextStepDirection(cx, cy, layer, false);
  const bool stepped = c.r >= 0 && c.r < 8;
  if (stepped) {
    plan.curve = kStraightCurve;
    const i8 turn = i8(u8(kDirFacing[c.r] - plan.facing));
    c.kind = turn != 0 ? kSegmentTurn : anim == 1 ? kSegmentStandUp : kSegmentStraight;
  } else if (c.r == kStepNone) {
    c.kind = kSegmentIdle;
  } else if (c.r == kStepArrived) {
    ArriveAtGoal(unit, plan, c);
  } else {
    WaitOrFaceQueuedStep(unit, plan, c);
  }
  const bool turnsAway = c.kind == kSegmentTurn && c.r >= 0 && c.r < 8 && c.r != unit.StepDirection();
  if ((stepped || c.kind == kSegmentWait || turnsAway) && squad && (unit.flags & kUnitPausePending))
    PauseSquad(unit, c, stepped, cx, cy, layer, keep);
}

// Crossing into the next cell: the cells left and entered are marked, the ground effects and
// the block grid follow, and the next step bends the segment into an arc or stops it.
void CrossIntoCell(CUnit& unit, CSegmentPlan& plan, CSegmentChoice& c, i32 cx, i32 cy, i32 layer,
                   bool onStructure) {
  const i32 anchor = AnchorOf(plan.x, plan.y);
  const i32 back = kDirOpposite[unit.StepDirection()];
  const i32 px = cx + kDirDx[back];
  const i32 py = cy + kDirDy[back];
  if (unit.HasCellOccupancy(kCellReserved, px, py, layer)) unit.MarkCells(0, px, py, layer, 1);
  if (!onStructure) unit.MarkCells(1, cx, cy, layer, 1);
  unit.flags &= ~kUnitStepping;
  if (const CObjectOwner* owner = unit.GetPlayer()) CountCellEntered(owner->GetIffNumber());
  unit.MarkOnMiniMap(0x10, px, py, layer, 0);
  unit.MarkOnMiniMap(0x10, cx, cy, layer, 1);
  const i32 entered = FacingIndexOf(unit.angles.values[0]);
  unit.StartGroundEffect(0, cx, cy, layer, entered);
  const i32 leftKind = IsCellOnMap(px, py) ? i32(CellKindOnLayer(cellMaps.cellWords[CellIndex(px, py)], layer)) : -1;
  unit.UpdateGroundEffect(cx, cy, layer, entered, leftKind);
  if ((px >> 2) != (cx >> 2) || (py >> 2) != (cy >> 2)) {
    // The grid still files the unit under the block it came from.
    const CMapPos now = unit.position;
    unit.position.x = u16(px << 8 | 128);
    unit.position.y = u16(py << 8 | 128);
    unit.SetPosition(now, unit.angles, 3);
  }
  c.r = unit.GetNextStepDirection(cx, cy, layer, true);
  c.kind = kSegmentStop;
  if (c.r >= 0 && c.r < 8) {
    plan.curve = ArcCodeOf(anchor, c.r);
    if (plan.curve != 0xFF) c.kind = kSegmentArc;
  }
}

// A halted unit with a segment to run starts moving, or pauses.
void StartMoving(CUnit& unit, i32 kind, i32 cx, i32 cy, i32 layer, bool onStructure) {
  if (kind == kSegmentPause) {
    unit.flags |= kUnitPausing;
    return;
  }
  unit.flags |= kUnitMoving;
  unit.BeginMove();
  // Through the marks, so a squad counts itself as leaving rather than as standing.
  if (!onStructure) unit.MarkCells(kCellReserved, cx, cy, layer, 0);
  unit.SetFlagByte(kMovingFlagByte);
  unit.flags &= ~kUnitStanding;
  unit.StartMotionEffects(cx, cy, layer, FacingIndexOf(unit.angles.values[0]));
}

// Coming to rest: a moving unit ends its move and takes its resting marks and effects, and its
// cell becomes its goal; a crowded squad looks for a spread cell instead.
void ComeToRest(CUnit& unit, CSegmentChoice& c, i32 cx, i32 cy, i32 layer, bool squad, bool onStructure) {
  c.fixedTicks = 0;
  const bool crowded = squad && IsSquadCrowded(unit, cx, cy, layer);
  if (!crowded) {
    if (unit.flags & kUnitMoving) {
      unit.flags &= ~kUnitMoving;
      unit.BeginMove();
      unit.EndMove();
      if (RecordValue(unit, kValueGroundFit) == kGroundFitBanks) unit.angles.values[2] = 0;
    }
    if (!onStructure)
      unit.MarkCells((unit.flags & (kUnitBusy | kUnitSecondBusy)) ? kCellBusyUnit : kCellIdleUnit, cx, cy,
                     layer, 0);
    unit.ClearFlagByte(kMovingFlagByte);
    unit.SetStandingFlag();
    unit.EndMotionEffects(cx, cy, layer);
  }
  if (!(unit.flags & kUnitGuided)) {
    unit.goalX = unit.routeGoalX = u8(cx);
    unit.goalY = unit.routeGoalY = u8(cy);
    unit.goalFlags = u16((unit.goalFlags & ~3) | (layer == 1 ? 3 : 0));
  }
  unit.routeRegions.RemoveAll();
  if (crowded) {
    i32 sx = cx, sy = cy, sl = layer;
    if (unit.FindSpreadCell(&sx, &sy, &sl))
      unit.SetGoal(sx, sy, layer, 0xFF, 0xFF, -1);
    else
      c.fixedTicks = 1;
  }
}

// The segment's timing from the ground under the unit; the segment is filled and stored, and
// the squads in its way are sent from the path.
void FillAndStore(CUnit& unit, CSegmentPlan& plan, const CSegmentChoice& c, i32 cx, i32 cy, i32 layer,
                  i32 anim, bool squad) {
  CSegmentTiming timing;
  timing.animationKind = anim;
  timing.squad = squad;
  timing.baseTicks = unit.GetSegmentBaseTicks(anim, c.kind);
  if (c.kind <= kSegmentArc) {
    const i32 groundClass = GroundClassOfCell(cx, cy, layer);
    timing.timeFactor = groundClass == 0xFF ? 1 : unit.GetStepTimeFactor(groundClass, cx, cy, layer);
    unit.SetGroundSpeed(timing.timeFactor);
    if (groundClass != 0xFF) unit.SetMovementNote(i32(unit.GetStepValue(groundClass)));
    // A unit under way comes out from under the snow it gathered while it stood.
    unit.SetCoverLevel(
        u8(unit.coverLevel > kCoverLostPerSegment ? unit.coverLevel - kCoverLostPerSegment : 0));
  }
  if (c.kind == kSegmentStraight) timing.facingReady = unit.AllMembersFace(plan.facing) != 0;
  if (c.kind == kSegmentTurn)
    timing.turnScale32 =
        unit.GetTurnScale32(std::abs(TurnStepOf(i8(u8(kDirFacing[c.r & 7] - plan.facing)), squad)));
  FillSegment(plan, c.kind, c.r, timing, c.fixedTicks);
  if (c.kind == kSegmentTurn)
    unit.ClearSquadsFromPath(c.r & 7);
  else if (c.kind == kSegmentStraight || c.kind == kSegmentArc || c.kind == kSegmentStop)
    unit.ClearSquadsFromPath(FacingIndexOf(unit.angles.values[0]));
  StorePlan(unit, plan);
  unit.FitToGround();
}

}  // namespace

i32 CUnit::StartNextMoveSegment(i32* keep) {
  *keep = 0;
  const i32 cx = GetCellX();
  const i32 cy = GetCellY();
  const i32 layer = GetLevel();
  const i32 anim = GetAnimationKind();
  const bool squad = IsSquad() != 0;
  const bool onStructure = (flags & kUnitGuided) && HasCellOccupancy(kCellStructure, cx, cy, layer);
  CSegmentPlan plan = PlanOf(*this);
  plan.facing = angles.values[0];
  const ESituation situation = SituationOf(plan, anim);
  CSegmentChoice c;
  c.r = StepDirection();
  if (situation == kTurned || situation == kHalted)
    ChooseAtRest(*this, plan, c, cx, cy, layer, anim, squad, keep);
  else if (situation == kWalked)
    c.kind = kSegmentSettle;
  else if (situation == kStoodUp)
    c.kind = kSegmentStraight;
  else
    CrossIntoCell(*this, plan, c, cx, cy, layer, onStructure);
  flags &= ~kUnitPausing;
  if (situation == kHalted && c.kind != kSegmentIdle) StartMoving(*this, c.kind, cx, cy, layer, onStructure);
  if (c.kind == kSegmentTurn || c.kind == kSegmentWait || c.kind == kSegmentPause) OnSegmentPaused();
  if (c.kind == kSegmentIdle) ComeToRest(*this, c, cx, cy, layer, squad, onStructure);
  FillAndStore(*this, plan, c, cx, cy, layer, anim, squad);
  return stepCountdown != 0;
}

i32 CUnit::EstimateStepTicks(i32 count, const i32* steps) {
  CSegmentPlan plan = PlanOf(*this);
  plan.x = stepEndX;
  plan.y = stepEndY;
  plan.facing = stepEndDir;
  const i32 anim = GetAnimationKind();
  const bool squad = IsSquad() != 0;
  bool stepping = (flags & kUnitStepping) != 0;
  i32 current = StepDirection();
  i64 total = stepCountdown;
  i32 next = 0;
  // Each step takes at most a turn, a straight, an arc and a stop; the cap only guards the loop.
  for (i32 guard = 0; guard < 8 * (count + 2); ++guard) {
    i32 kind = kSegmentIdle;
    i32 r = current;
    i32 fixedTicks = 0;
    const ESituation situation = SituationOf(plan, anim);
    if (situation == kCrossing) {
      if (next >= count) break;
      r = steps[next++];
      const u8 code = r >= 0 && r < 8 ? ArcCodeOf(AnchorOf(plan.x, plan.y), r) : 0xFF;
      kind = code == 0xFF ? kSegmentStop : kSegmentArc;
      plan.curve = code;
      if (kind == kSegmentArc) current = r;
      stepping = false;
    } else if (situation == kStoodUp) {
      kind = kSegmentStraight;
    } else if (situation == kWalked) {
      kind = kSegmentSettle;
    } else {
      if (!stepping) {
        if (next >= count) break;
        r = steps[next++];
      }
      if (r >= 0 && r < 8) {
        stepping = true;
        current = r;
        plan.curve = kStraightCurve;
        kind = kDirFacing[r] != plan.facing ? kSegmentTurn
               : anim == 1                 ? kSegmentStandUp
                                           : kSegmentStraight;
      } else {
        kind = kSegmentWait;
        fixedTicks = r == kStepNone || r >= 0 ? 0 : -r;
      }
    }
    CSegmentTiming timing;
    timing.animationKind = anim;
    timing.squad = false;
    timing.baseTicks = GetSegmentBaseTicks(anim, kind);
    const i32 cx = CellOf(plan.x);
    const i32 cy = CellOf(plan.y);
    if (kind <= kSegmentArc) {
      const i32 groundClass = GroundClassOfCell(cx, cy, 0);
      timing.timeFactor = groundClass == 0xFF ? 1 : GetStepTimeFactor(groundClass, cx, cy, 0);
    }
    FillSegment(plan, kind, r, timing, fixedTicks);
    if (kind == kSegmentTurn && squad) {
      const i32 turn = i8(u8(kDirFacing[r] - plan.facing));
      total += (std::abs(i32(angles.values[0]) - turn) >> 6) + 1;
    } else {
      total += plan.duration;
    }
    plan.x = plan.endX;
    plan.y = plan.endY;
    plan.facing = plan.endDir;
  }
  return i32(total + 1);
}
