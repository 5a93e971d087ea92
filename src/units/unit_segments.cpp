// The unit's ground segments: the next segment chosen from the step answer with the cell
// marks and block presence that go with it, the base ticks, and the time estimate that
// replays the same fill on copies.
#include <cstdlib>

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "units/movement_segments.h"
#include "units/step_queue.h"
#include "units/unit.h"
#include "units/unit_record.h"
#include "units/unit_rest.h"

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
  i32 kind = kSegmentIdle;
  i32 r = StepDirection();
  i32 fixedTicks = 0;
  if (situation == kTurned || situation == kHalted) {
    r = GetNextStepDirection(cx, cy, layer, false);
    const bool direction = r >= 0 && r < 8;
    if (direction) {
      plan.curve = kStraightCurve;
      const i8 turn = i8(u8(kDirFacing[r] - plan.facing));
      kind = turn != 0 ? kSegmentTurn : anim == 1 ? kSegmentStandUp : kSegmentStraight;
    } else if (r == kStepNone) {
      kind = kSegmentIdle;
    } else if (r == kStepArrived) {
      const u8 finalFacing = u8(goalFlags & 0xE0);
      if (!(goalFlags & kGoalNoFacing) && finalFacing != plan.facing) {
        const i32 index = FacingIndexOf(finalFacing);
        pathSteps = u64(index) | kStepsRouteAmended;
        kind = kSegmentTurn;
        r = index;
      } else {
        if (!(goalFlags & kGoalKeepPosition)) SetIdle(0);
        kind = kSegmentIdle;
      }
    } else {
      const i32 queued = StepDirection();
      if (!(flags & kHandOverFlags) && QueuedStepCount(pathSteps) == 0 &&
          kDirFacing[queued] != plan.facing) {
        kind = kSegmentTurn;
        r = queued;
      } else {
        kind = kSegmentWait;
        fixedTicks = -r;
      }
    }
    if (direction || kind == kSegmentWait || (kind == kSegmentTurn && r >= 0 && r < 8 && r != StepDirection())) {
      if (squad && (flags & kUnitPausePending)) {
        kind = kSegmentPause;
        flags &= ~kUnitPausePending;
        *keep = 1;
        fixedTicks = kPauseTicks;
        if (direction && (flags & kUnitStepping)) {
          const i32 d = StepDirection();
          SetCellOccupancy(0, cx + kDirDx[d], cy + kDirDy[d], layer);
          flags &= ~kUnitStepping;
        }
      }
    }
  } else if (situation == kWalked) {
    kind = kSegmentSettle;
  } else if (situation == kStoodUp) {
    kind = kSegmentStraight;
  } else {
    const i32 anchor = AnchorOf(plan.x, plan.y);
    const i32 back = kDirOpposite[StepDirection()];
    const i32 px = cx + kDirDx[back];
    const i32 py = cy + kDirDy[back];
    if (HasCellOccupancy(kCellReserved, px, py, layer)) MarkCells(0, px, py, layer, 1);
    if (!onStructure) MarkCells(1, cx, cy, layer, 1);
    flags &= ~kUnitStepping;
    MarkOnMiniMap(0x10, px, py, layer, 0);
    MarkOnMiniMap(0x10, cx, cy, layer, 1);
    const i32 entered = FacingIndexOf(angles.values[0]);
    StartGroundEffect(0, cx, cy, layer, entered);
    const i32 leftKind = IsCellOnMap(px, py) ? i32(CellKindOnLayer(cellMaps.cellWords[CellIndex(px, py)], layer)) : -1;
    UpdateGroundEffect(cx, cy, layer, entered, leftKind);
    if ((px >> 2) != (cx >> 2) || (py >> 2) != (cy >> 2)) {
      // The grid still files the unit under the block it came from.
      const CMapPos now = position;
      position.x = u16(px << 8 | 128);
      position.y = u16(py << 8 | 128);
      SetPosition(now, angles, 3);
    }
    r = GetNextStepDirection(cx, cy, layer, true);
    kind = kSegmentStop;
    if (r >= 0 && r < 8) {
      plan.curve = ArcCodeOf(anchor, r);
      if (plan.curve != 0xFF) kind = kSegmentArc;
    }
  }
  flags &= ~kUnitPausing;
  if (situation == kHalted && kind != kSegmentIdle) {
    if (kind == kSegmentPause) {
      flags |= kUnitPausing;
    } else {
      flags |= kUnitMoving;
      BeginMove();
      // Through the marks, so a squad counts itself as leaving rather than as standing.
      if (!onStructure) MarkCells(kCellReserved, cx, cy, layer, 0);
      SetFlagByte(kMovingFlagByte);
      flags &= ~kUnitStanding;
      StartMotionEffects(cx, cy, layer, FacingIndexOf(angles.values[0]));
    }
  }
  if (kind == kSegmentTurn || kind == kSegmentWait || kind == kSegmentPause) OnSegmentPaused();
  if (kind == kSegmentIdle) fixedTicks = 0;
  const bool crowded = kind == kSegmentIdle && squad && IsSquadCrowded(*this, cx, cy, layer);
  if (kind == kSegmentIdle && !crowded) {
    if (flags & kUnitMoving) {
      flags &= ~kUnitMoving;
      BeginMove();
      EndMove();
      if (RecordValue(*this, kValueGroundFit) == kGroundFitBanks) angles.values[2] = 0;
    }
    if (!onStructure)
      MarkCells((flags & (kUnitBusy | kUnitSecondBusy)) ? kCellBusyUnit : kCellIdleUnit, cx, cy,
                layer, 0);
    ClearFlagByte(kMovingFlagByte);
    SetStandingFlag();
    EndMotionEffects(cx, cy, layer);
  }
  if (kind == kSegmentIdle) {
    if (!(flags & kUnitGuided)) {
      goalX = routeGoalX = u8(cx);
      goalY = routeGoalY = u8(cy);
      goalFlags = u16((goalFlags & ~3) | (layer == 1 ? 3 : 0));
    }
    routeRegions.RemoveAll();
    if (crowded) {
      i32 sx = cx, sy = cy, sl = layer;
      if (FindSpreadCell(&sx, &sy, &sl))
        SetGoal(sx, sy, layer, 0xFF, 0xFF, -1);
      else
        fixedTicks = 1;
    }
  }
  CSegmentTiming timing;
  timing.animationKind = anim;
  timing.squad = squad;
  timing.baseTicks = GetSegmentBaseTicks(anim, kind);
  if (kind <= kSegmentArc) {
    const i32 groundClass = GroundClassOfCell(cx, cy, layer);
    timing.timeFactor = groundClass == 0xFF ? 1 : GetStepTimeFactor(groundClass, cx, cy, layer);
    SetGroundSpeed(timing.timeFactor);
    if (groundClass != 0xFF) SetMovementNote(i32(GetStepValue(groundClass)));
  }
  if (kind == kSegmentStraight) timing.facingReady = AllMembersFace(plan.facing) != 0;
  if (kind == kSegmentTurn)
    timing.turnScale32 = GetTurnScale32(std::abs(TurnStepOf(i8(u8(kDirFacing[r & 7] - plan.facing)), squad)));
  FillSegment(plan, kind, r, timing, fixedTicks);
  if (kind == kSegmentTurn)
    ClearSquadsFromPath(r & 7);
  else if (kind == kSegmentStraight || kind == kSegmentArc || kind == kSegmentStop)
    ClearSquadsFromPath(FacingIndexOf(angles.values[0]));
  StorePlan(*this, plan);
  if (kind <= kSegmentArc) SettleOnTerrain();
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
      total += (std::abs(i32(i8(angles.values[0])) - turn) >> 6) + 1;
    } else {
      total += plan.duration;
    }
    plan.x = plan.endX;
    plan.y = plan.endY;
    plan.facing = plan.endDir;
  }
  return i32(total + 1);
}
