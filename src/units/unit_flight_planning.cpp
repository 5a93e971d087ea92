// The flight state machine between segments: where the aircraft stands (centre, edge, ground,
// just lifted, holding) and the step chooser's answer pick the next manoeuvre; the cell marks,
// airspace and block lists follow, and the segment's end, poses and duration are set up.
#include <cstdlib>

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/cell_occupancy.h"
#include "units/flight_level_sets.h"
#include "units/flight_timing.h"
#include "units/movement_segments.h"
#include "units/unit.h"
#include "units/unit_airspace.h"
#include "units/unit_motion_values.h"
#include "units/unit_record.h"

namespace {

// Plans one flight segment per call of PlanFlightSegment. A snapshot of the unit gives its phase,
// the chooser for that phase picks a manoeuvre, and the marks, segment end, pose and duration
// follow from that choice. The choosers already change flags, airspace and cell marks, so they
// cannot be run just to see the answer. The results live in the unit's step fields, and the next
// call reads some of them back, above all the last deltas, to tell where the unit stands.
enum EFlightPhase : i32 {
  kPhaseTurned = 0,
  kPhaseLifted = 1,
  kPhaseAtEdge = 6,
  kPhaseAirborne = 8,
  kPhaseLanded = 9,
  kPhaseHolding = 11,
};

// A rotor below this animation speed has to spin up before it may climb.
constexpr u16 kTakeOffSpeed = 126;
constexpr u16 kManoeuvreSpeed = 132;
constexpr i32 kLiftHeight = 64;
// ClimbFirst still accepts a difference of exactly 32, while passing through a cell needs less
// than 32.
constexpr i32 kLevelTolerance = 32;
constexpr u8 kAirborneByte = 0x10;
constexpr u16 kMovingPose = 0x20;
constexpr u32 kLowestSeaKind = 8;
constexpr u8 kForwardArc = 0x30;
constexpr i8 kBackwardArc = -48;
// Marks a pose that SetUp left open, to be filled by PoseTarget.
constexpr u16 kNoPose = 0xFFFF;

// Taken once before choosing; afterwards only the phase changes, when SettleAtCentre finds that
// the unit has left the ground. An anchor below 8 is a cell edge or corner, and heading 8 means
// the body faces none of the eight directions.
struct CFlightContext {
  i32 cx = 0;
  i32 cy = 0;
  i32 layer = 0;
  i32 s0 = 0;
  i32 groundZ = 0;
  i32 anchor = kNoAnchor;
  i32 heading = 8;
  i32 anim = 0;
  i32 height = 0;
  i32 phase = kPhaseAirborne;
};

// r from 0 to 7 is a direction to leave by; other values are the chooser's special codes or a
// negated waiting time. length counts only for waiting.
struct CFlightChoice {
  i32 manoeuvre = kFlightStop;
  i32 r = 0;
  i32 turn = 0;
  i32 hereZ = 0;
  i32 nextZ = 0;
  i32 length = 0;
};

bool HasFinalFacing(const CUnit& unit) { return (unit.goalFlags & kGoalNoFacing) == 0; }
u8 GoalFacing(const CUnit& unit) { return u8(unit.goalFlags & 0xE0); }

// Kind 3 turns its body by itself: its heading is the way it came.
i32 TurningBodyHeading(const CUnit& unit, i32 anchor) {
  // A unit at an edge heads away from that edge. Elsewhere the start of its last step, found by
  // subtracting the deltas, is tried the same way, with 0 as the fallback.
  if (anchor < 8) return kDirOpposite[anchor];
  const i32 from = AnchorOf(u16(unit.position.x - unit.stepDeltaX), u16(unit.position.y - unit.stepDeltaY));
  return from < 8 ? kDirOpposite[from] : 0;
}

CFlightContext ContextOf(CUnit& unit) {
  CFlightContext c;
  c.cx = unit.GetCellX();
  c.cy = unit.GetCellY();
  c.layer = unit.GetLevel();
  c.s0 = unit.StepDirection();
  c.anim = unit.GetAnimationKind();
  c.height = FlightHeightOf(unit);
  CMapPos at;
  at.x = u16(c.cx << 8 | 127);
  at.y = u16(c.cy << 8 | 127);
  // The terrain fit gets a copy of the angles, so that taking the snapshot does not tilt the unit.
  CByte3 turn = unit.angles;
  c.groundZ = unit.ConformToTerrain(at, turn, -1, 1, 0, nullptr);
  c.anchor = AnchorOf(unit.position.x, unit.position.y);
  c.heading = c.anim == kAnimTurnWhileMoving ? TurningBodyHeading(unit, c.anchor) : FacingIndexOf(unit.angles.values[0]);
  // The order of these tests decides. Values 1 to 15 mean an entry level without an exit level,
  // and that outranks edge, lift and landed; a unit that matches nothing stays airborne.
  if (unit.airLevels != 0 && unit.airLevels < 16)
    c.phase = kPhaseHolding;
  else if (c.anchor < 8)
    c.phase = kPhaseAtEdge;
  else if (unit.flags & kUnitLiftingOff)
    c.phase = kPhaseLifted;
  else if (unit.stepDeltaX == 0 && unit.stepDeltaY == 0 && unit.stepDeltaDir != 0 && c.anim != kAnimTurnWhileMoving)
    c.phase = kPhaseTurned;
  else if (unit.flags & kUnitLanded)
    c.phase = kPhaseLanded;
  return c;
}

void SetMoving(CUnit& unit, bool moving) {
  // BeginMove runs only on a real change, so callers may repeat the same value.
  if (((unit.flags & kUnitMoving) != 0) == moving) return;
  unit.flags = moving ? unit.flags | kUnitMoving : unit.flags & ~kUnitMoving;
  unit.BeginMove();
}

// Far from the height to hold, the unit first climbs or descends in place (a rotor spins up
// before that); otherwise it does what it meant to.
i32 ClimbFirst(const CUnit& unit, const CFlightContext& ctx, const CFlightChoice& c, i32 otherwise) {
  // With hereZ 600, a unit at 568 goes on with its plan, while one at 567 climbs first.
  if (std::abs(c.hereZ - ctx.height) <= kLevelTolerance) return otherwise;
  return ctx.anim == kAnimRotor && unit.animSpeed < kTakeOffSpeed ? kFlightSpinUp : kFlightClimb;
}

i32 SpinUpOr(const CUnit& unit, const CFlightContext& ctx, i32 otherwise) {
  return ctx.anim == kAnimRotor && unit.animSpeed < kTakeOffSpeed ? kFlightSpinUp : otherwise;
}

// The unit settles in its cell before choosing: leaving the ground it gives up its ground
// mark, landed it gives up its airspace, aloft it holds only the level it leaves on.
void SettleAtCentre(CUnit& unit, CFlightContext& ctx) {
  // While the stepping flag is set, marks and levels stay untouched; AnswerRelease, ChooseAtEdge
  // and the climb clear it.
  if (unit.flags & kUnitStepping) return;
  const i32 margin = unit.GetAirspaceMargin();
  // Both flags together mean that the climb from the ground has been flown, so the ground mark
  // goes now and the rest of the choice treats the unit as airborne.
  if ((unit.flags & kUnitLanded) && (unit.flags & kUnitTakeOffReserved)) {
    unit.MarkCells(0, ctx.cx, ctx.cy, 0, 1);
    unit.flags &= ~(kUnitLanded | kUnitTakeOffReserved);
    ctx.phase = kPhaseAirborne;
  }
  const u32 own = PlanByte(unit.airLevels, 0);
  if (own == 0) return;
  // The whole byte is unmarked before the smaller claim is marked again. With own 0x32, levels 2
  // and 3 are given up, the low four bits become 3, and 0x33 is marked.
  MarkPlanByte(0, ctx.cx, ctx.cy, own, margin);
  if (unit.flags & kUnitLanded) {
    unit.airLevels = 0;
    return;
  }
  unit.airLevels = (unit.airLevels & ~u64(0x0F)) | (own >> 4);
  MarkPlanByte(1, ctx.cx, ctx.cy, PlanByte(unit.airLevels, 0), margin);
}

void Stop(CUnit& unit, CFlightChoice& c) {
  c.manoeuvre = kFlightStop;
  // SetIdle(0) sets the busy flag, which EndFlight later reads to pick the mark of a landed unit's
  // cell.
  if (!(unit.goalFlags & kGoalKeepPosition)) unit.SetIdle(0);
}

// Arrived in the air: land (descending level by level) or hover.
void LandOrHover(CUnit& unit, const CFlightContext& ctx, CFlightChoice& c) {
  const i32 mode = unit.goalFlags & 3;
  // Only mode 1 asks for a landing; the other modes stop in the air.
  if (mode != 1) return Stop(unit, c);
  // A cell off the map counts as sea, which rules out landing and keeps the index inside the cell
  // words.
  const u32 kind = IsCellOnMap(ctx.cx, ctx.cy) ? CellKindOnLayer(cellMaps.cellWords[CellIndex(ctx.cx, ctx.cy)], 0) : kLowestSeaKind;
  if (kind >= kLowestSeaKind || (unit.flags & kUnitAltitudeGoal)) return Stop(unit, c);
  // Besides answering, this call moves the airspace marks one level down and sets hereZ, so it
  // must run once per plan.
  const i32 r = unit.DescendForLanding(ctx.cx, ctx.cy, c.hereZ);
  if (r == kStepNone) {
    c.manoeuvre = kFlightStop;
  } else if (r < 0) {
    c.manoeuvre = kFlightWait;
    c.length = -r;
  } else if (r == kLandedStep) {
    c.manoeuvre = kFlightSetDown;
  } else {
    // Going down one level uses the turn manoeuvre, since that segment ends at hereZ; without a
    // final facing the turn is 0.
    c.manoeuvre = kFlightTurn;
    c.turn = HasFinalFacing(unit) ? i8(u8(GoalFacing(unit) - unit.angles.values[0])) : 0;
  }
}

// Arrived on the ground with a hover goal: the unit takes off when the lowest level is free.
void TakeOffToHover(CUnit& unit, const CFlightContext& ctx, CFlightChoice& c) {
  const i32 margin = unit.GetAirspaceMargin();
  // Bit 0 stands for the lowest level. If it is not free, whoever holds it is asked to make way
  // and the unit waits.
  if (!(GroundStartLevels(AirspaceBlocked(ctx.cx, ctx.cy), margin) & 1)) {
    const i32 r = unit.RequestMakeWay(ctx.cx, ctx.cy, i32(GetElevationStep(ctx.cx, ctx.cy)), 9, 0, 0, 0);
    c.manoeuvre = kFlightWait;
    c.length = r < 0 ? -r : 0;
    return;
  }
  c.manoeuvre = SpinUpOr(unit, ctx, kFlightClimb);
  // Nothing is reserved while the rotor spins up; the next plan comes back here and claims the
  // level when the climb starts.
  if (c.manoeuvre != kFlightClimb) return;
  MarkAirspaceLevels(1, ctx.cx, ctx.cy, 0, 0, margin);
  // Levels are stored plus one, entry in the low four bits and exit in the next four, so 0x11 is
  // level 0 for both.
  unit.airLevels = 0x11;
  c.hereZ = AltitudeLevelHeight(ctx.cx, ctx.cy, 0);
}

void ArriveAtGoal(CUnit& unit, const CFlightContext& ctx, CFlightChoice& c) {
  // The signed byte gives the short way round: goal 0x20 and facing 0xE0 yield +64, not -192.
  const i32 turn = i8(u8(GoalFacing(unit) - unit.angles.values[0]));
  if (HasFinalFacing(unit) && turn != 0 && ctx.anim != kAnimTurnWhileMoving) {
    if (ctx.phase == kPhaseLanded) {
      // A landed unit cannot turn in place: it lifts off, and ChooseLifted then does the turning
      // and sets it down again.
      c.manoeuvre = SpinUpOr(unit, ctx, kFlightLiftOff);
    } else {
      c.manoeuvre = kFlightTurn;
      c.turn = turn;
      // This replaces the stored path with the index of the final facing.
      unit.pathSteps = u64(FacingIndexOf(GoalFacing(unit)) & 7);
    }
    return;
  }
  const i32 mode = unit.goalFlags & 3;
  if (ctx.phase == kPhaseLanded) {
    if (mode < 2) return Stop(unit, c);
    return TakeOffToHover(unit, ctx, c);
  }
  LandOrHover(unit, ctx, c);
}

// Released by a unit it made way for, with nothing to fly: it climbs back, sets down or, for
// any other link, plans as an arrived unit.
bool AnswerRelease(CUnit& unit, const CFlightContext& ctx, CFlightChoice& c) {
  const i32 w = unit.waitDirs & 15;
  if (w >= 9 && w <= 11) {
    if ((unit.flags & kUnitLanded) && (unit.flags & kUnitTakeOffReserved) && ctx.anim == kAnimRotor &&
        unit.animSpeed < kTakeOffSpeed) {
      // Released and stepping both stay set during the spin-up, so the next plan reaches this
      // answer again.
      c.manoeuvre = kFlightSpinUp;
    } else {
      unit.flags &= ~kUnitStepping;
      c.manoeuvre = kFlightClimb;
    }
    return true;
  }
  if (w == 8) {
    unit.flags &= ~kUnitStepping;
    c.manoeuvre = kFlightSetDown;
    return true;
  }
  // Clearing both flags lets the caller go on as if the unit had simply arrived.
  unit.flags &= ~(kUnitReleased | kUnitStepping);
  return false;
}

void ChooseAtCentre(CUnit& unit, CFlightContext& ctx, CFlightChoice& c) {
  SettleAtCentre(unit, ctx);
  c.r = unit.GetNextFlightStep(ctx.cx, ctx.cy, c.hereZ, c.nextZ, 0);
  if (c.r >= 0 && c.r < 8) {
    // The signed byte makes this the shorter turn to the departure direction.
    c.turn = i8(u8(kDirFacing[c.r] - unit.angles.values[0]));
    const bool turnsBody = ctx.anim == kAnimTurnWhileMoving;
    // Off the eighths no departure fits: the unit first turns onto the nearest one.
    const bool offTheEighths = ctx.heading == 8 && ctx.phase != kPhaseLanded;
    // A unit that has just turned keeps turning until it faces its departure; bodies that turn
    // while moving skip this.
    if (!turnsBody && (offTheEighths || (c.turn != 0 && ctx.phase == kPhaseTurned))) {
      c.manoeuvre = kFlightTurn;
      return;
    }
    unit.stepCurve = DepartureCodeOf(ctx.heading & 7, c.r);
    // Code 0xFF means that no curve leads from this heading to that direction, so an airborne unit
    // turns one step and plans again.
    if (!turnsBody && unit.stepCurve == 0xFF && ctx.phase != kPhaseLanded) {
      c.manoeuvre = kFlightTurn;
      return;
    }
    c.manoeuvre = ClimbFirst(unit, ctx, c, kFlightLeaveCentre);
    return;
  }
  if (c.r == kStepNone) {
    // A negative hereZ gives no height to hold, so the unit stops at once; otherwise it may have
    // to reach that height first.
    c.manoeuvre = c.hereZ < 0 ? kFlightStop : ClimbFirst(unit, ctx, c, kFlightStop);
    return;
  }
  if (c.r == kStepArrived) {
    if ((unit.flags & kUnitReleased) && AnswerRelease(unit, ctx, c)) return;
    if ((unit.flags & kUnitAltitudeGoal) && c.hereZ != ctx.height) {
      // The turn manoeuvre also carries the change of height, as its segment ends at hereZ.
      c.manoeuvre = kFlightTurn;
      c.turn = HasFinalFacing(unit) ? i8(u8(GoalFacing(unit) - unit.angles.values[0])) : 0;
      return;
    }
    ArriveAtGoal(unit, ctx, c);
    return;
  }
  c.manoeuvre = kFlightWait;
  c.length = -c.r;
}

void ChooseLifted(CUnit& unit, const CFlightContext& ctx, CFlightChoice& c) {
  // The turn below ends at this height, so the unit stays lifted while it turns.
  c.hereZ = ctx.groundZ + kLiftHeight;
  const i32 turn = i8(u8(GoalFacing(unit) - unit.angles.values[0]));
  if (HasFinalFacing(unit) && turn != 0 && ctx.anim != kAnimTurnWhileMoving) {
    c.manoeuvre = kFlightTurn;
    c.turn = turn;
    unit.pathSteps = u64(FacingIndexOf(GoalFacing(unit)) & 7);
    return;
  }
  // The flag goes only once the facing fits. Until then each plan comes back here, and a turn from
  // 0 to 96 takes three segments of 32.
  unit.flags &= ~kUnitLiftingOff;
  c.manoeuvre = kFlightSetDown;
}

// The block grid files the unit under the block of the cell it came from until now.
void MoveToBlockOfCell(CUnit& unit, i32 px, i32 py, i32 cx, i32 cy) {
  // Blocks are four cells wide: going from cell 7 to 8 changes the block, going from 6 to 7 does
  // not.
  if ((px >> 2) == (cx >> 2) && (py >> 2) == (cy >> 2)) return;
  const CMapPos now = unit.position;
  // The position is put back into the cell just left so that SetPosition starts from the old
  // block, then moves the unit to where it really is.
  unit.position.x = u16(px << 8 | 128);
  unit.position.y = u16(py << 8 | 128);
  unit.SetPosition(now, unit.angles, 3);
}

// Crossing into a cell: the cell left is given up, and the next step bends the segment
// through the cell or runs it into the centre.
void ChooseAtEdge(CUnit& unit, const CFlightContext& ctx, CFlightChoice& c) {
  // The last step's direction, reversed, leads to the cell just left.
  const i32 back = kDirOpposite[ctx.s0];
  const i32 px = ctx.cx + kDirDx[back];
  const i32 py = ctx.cy + kDirDy[back];
  unit.flags &= ~kUnitStepping;
  // A guided unit is tracked by ground marks on layer 0, the others by airspace levels.
  if (!(unit.flags & kUnitGuided)) {
    MarkPlanByte(0, px, py, PlanByte(unit.airLevels, 0), unit.GetAirspaceMargin());
  } else {
    // A structure's mark in the cell left is kept, and the new cell is reserved only when nothing
    // marks it.
    if (IsCellOnMap(px, py) && GetOccupancyKind(px, py, 0) != kCellStructure) unit.MarkCells(0, px, py, 0, 1);
    if (GetOccupancyKind(ctx.cx, ctx.cy, 0) == 0) unit.MarkCells(kCellReserved, ctx.cx, ctx.cy, 0, 1);
  }
  unit.MarkOnMiniMap(0x20, px, py, ctx.layer, 0);
  unit.MarkOnMiniMap(0x20, ctx.cx, ctx.cy, ctx.layer, 1);
  MoveToBlockOfCell(unit, px, py, ctx.cx, ctx.cy);
  c.r = unit.GetNextFlightStep(ctx.cx, ctx.cy, c.hereZ, c.nextZ, 1);
  // The fallback for a wait, an arrival, or a pair of edges without an arc between them.
  c.manoeuvre = kFlightIntoCentre;
  if (c.r < 0 || c.r > 7) return;
  const u8 code = ArcCodeOf(ctx.anchor, c.r);
  if (code == 0xFF) return;
  unit.stepCurve = code;
  // Half of the last height change is added to foresee the height at the centre. At 500 with a
  // change of 40 that is 520, so hereZ 551 allows passing through and 552 does not.
  if (std::abs(ctx.height + unit.stepDeltaZ / 2 - c.hereZ) < kLevelTolerance) c.manoeuvre = kFlightPassThrough;
}

void ChooseHolding(CUnit& unit, const CFlightContext& ctx, CFlightChoice& c) {
  c.r = unit.GetNextFlightStep(ctx.cx, ctx.cy, c.hereZ, c.nextZ, 0);
  if (c.r == kStepArrived) {
    c.manoeuvre = kFlightStop;
  } else if (c.r == kStepNone) {
    // Without a step to take the unit climbs, after spinning up if its rotor is still slow.
    c.manoeuvre = SpinUpOr(unit, ctx, kFlightClimb);
  } else {
    c.manoeuvre = kFlightWait;
    c.length = c.r < 0 ? -c.r : 0;
  }
}

// A landed unit leaving the ground takes its cell and goes airborne; one that starts to move
// from rest leaves its standing state.
void MarkBeforeSetUp(CUnit& unit, const CFlightContext& ctx, const CFlightChoice& c) {
  const i32 m = c.manoeuvre;
  if (ctx.phase == kPhaseLanded && (m == kFlightLiftOff || m == kFlightClimb || m == kFlightSpinUp)) {
    // Guided units keep the ground marks they manage while crossing cells.
    if (!(unit.flags & kUnitGuided)) unit.SetCellOccupancy(kCellReserved, ctx.cx, ctx.cy, ctx.layer);
    unit.SetFlagByte(kAirborneByte);
    unit.bank = i8(unit.angles.values[2]);
  }
  // Units in the other phases are already under way, so their standing state is not touched.
  if ((ctx.phase == kPhaseAirborne || ctx.phase == kPhaseLanded) && m != kFlightStop) {
    SetMoving(unit, true);
    unit.flags &= ~kUnitStanding;
    if (ctx.anim == kAnimTogglePose) unit.animationFrame = kMovingPose;
  }
}

// The target of a step: the anchor just across the edge or corner of the next cell.
void AimAcross(CUnit& unit, const CFlightContext& ctx, i32 r) {
  // The anchor of the next cell that faces back lies on the border with this one, so the segment
  // ends just as the unit crosses.
  const i32 across = kDirOpposite[r];
  unit.stepEndX = AnchorX(ctx.cx + kDirDx[r], across);
  unit.stepEndY = AnchorY(ctx.cy + kDirDy[r], across);
  unit.stepEndDir = kDirFacing[r];
}

void EndFlight(CUnit& unit, const CFlightContext& ctx) {
  // Nothing to end for a unit at rest. One with an altitude goal keeps moving unless its airspace
  // value is 1 to 14.
  if (!(unit.flags & kUnitMoving) || ((unit.flags & kUnitAltitudeGoal) && !(unit.airLevels >= 1 && unit.airLevels <= 14)))
    return;
  SetMoving(unit, false);
  unit.SetStandingFlag();
  if (ctx.phase != kPhaseLanded) return;
  unit.ClearFlagByte(kAirborneByte);
  unit.FitToGround();
  if (ctx.anim == kAnimTogglePose) unit.animationFrame = 0;
  // A landed unit that is busy or held must not be marked idle; SetIdle follows the same rule.
  unit.SetCellOccupancy((unit.flags & (kUnitBusy | kUnitHeld)) ? kCellBusyUnit : kCellIdleUnit, ctx.cx, ctx.cy,
                        ctx.layer);
}

// The end of the segment for its manoeuvre; fields it does not set keep the present state.
void SetUp(CUnit& unit, const CFlightContext& ctx, const CFlightChoice& c) {
  const bool turnsBody = ctx.anim == kAnimTurnWhileMoving;
  const u8 facing = unit.angles.values[0];
  switch (c.manoeuvre) {
    case kFlightTurn:
      unit.stepCurve = kStraightCurve;
      // Off an eighth, the turn only rounds to the nearest one: 53 becomes 64. On an eighth it
      // moves 32 towards the goal, so 64 with a positive turn becomes 96.
      if (facing & 31)
        unit.stepEndDir = u8((facing + 16) & 0xE0);
      else
        unit.stepEndDir = u8(c.turn > 0 ? facing + 32 : c.turn < 0 ? facing - 32 : facing);
      unit.stepEndZ = u16(c.hereZ);
      unit.stepEndPitch = 0;
      unit.stepArcDelta = 0;
      unit.stepArcEnd = 0;
      break;
    case kFlightLiftOff:
      SetMoving(unit, true);
      // Replacing landed by lifting off is what makes the next plan choose the lifted phase.
      unit.flags = (unit.flags & ~kUnitLanded) | kUnitLiftingOff;
      unit.stepEndPitch = 0;
      unit.stepEndZ = u16(ctx.groundZ + kLiftHeight);
      unit.stepCurve = kStraightCurve;
      if (turnsBody) unit.angles.values[2] = 0;
      break;
    case kFlightClimb:
      // The landed flag stays on during the climb; with this one it tells SettleAtCentre to free
      // the ground cell at the next plan.
      if (ctx.phase == kPhaseLanded) unit.flags |= kUnitTakeOffReserved;
      SetMoving(unit, true);
      unit.stepEndZ = u16(c.hereZ);
      unit.stepEndPitch = 0;
      unit.stepCurve = kStraightCurve;
      if (turnsBody) unit.angles.values[2] = 0;
      unit.flags &= ~kUnitStepping;
      break;
    case kFlightSetDown: {
      CMapPos at;
      at.x = u16(ctx.cx << 8);
      at.y = u16(ctx.cy << 8);
      CByte3 turn = unit.angles;
      unit.stepEndZ = u16(unit.ConformToTerrain(at, turn, -1, 1, 0, nullptr));
      // The pitch comes from the copy that was passed to the terrain fit, so the unit ends its
      // descent lying along the ground.
      unit.stepEndPitch = turn.values[1];
      // Landed is set when the descent is set up, not when it ends, so the next plan already
      // starts from the ground.
      unit.flags = (unit.flags & ~kUnitTakeOffReserved) | kUnitLanded;
      unit.stepCurve = kStraightCurve;
      break;
    }
    case kFlightLeaveCentre:
      AimAcross(unit, ctx, c.r);
      // The border lies halfway between both cells, and so does its height: 512 and 640 give 576.
      unit.stepEndZ = u16((c.nextZ + c.hereZ) / 2);
      unit.stepEndPitch = u8(turnsBody ? 0 : -8);
      if (turnsBody) unit.stepCurve = kStraightNoTurnCurve;
      unit.stepArcDelta = i8(kForwardArc);
      unit.stepArcEnd = kForwardArc;
      break;
    case kFlightIntoCentre:
      unit.stepEndX = u16(ctx.cx << 8 | 128);
      unit.stepEndY = u16(ctx.cy << 8 | 128);
      // Carries the last slope on to the centre: an end at 576 reached with a change of 64 becomes
      // 608.
      unit.stepEndZ = u16(unit.stepEndZ + unit.stepDeltaZ / 2);
      unit.stepCurve = turnsBody ? kStraightNoTurnCurve
                       : ctx.heading < 8 ? StopArcCodeOf(kDirOpposite[ctx.heading])
                                         : kStraightCurve;
      unit.stepEndPitch = 0;
      unit.stepArcDelta = kBackwardArc;
      unit.stepArcEnd = 0;
      break;
    case kFlightPassThrough:
      if (unit.stepCurve != kStraightNoTurnCurve) {
        // A curve flown backwards levels the arc out to 0, a forward one builds it up to 48.
        const bool backward = (unit.stepCurve & kBackwardCurve) != 0;
        unit.stepArcEnd = backward ? 0 : kForwardArc;
        unit.stepArcDelta = backward ? kBackwardArc : i8(kForwardArc);
      }
      AimAcross(unit, ctx, c.r);
      // Two thirds of the remaining change are flown in this segment: from 500 towards 560 it ends
      // at 540.
      unit.stepEndZ = u16(ctx.height + 2 * (c.nextZ - ctx.height) / 3);
      unit.stepEndPitch = u8(turnsBody ? 0 : -16);
      break;
    case kFlightWait:
      // A structure in the cell keeps its mark while the landed unit waits on it.
      if (ctx.phase == kPhaseLanded && GetOccupancyKind(ctx.cx, ctx.cy, ctx.layer) != kCellStructure)
        unit.SetCellOccupancy(kCellReserved, ctx.cx, ctx.cy, ctx.layer);
      unit.stepEndPitch = unit.angles.values[1];
      unit.stepEndPose = unit.animSpeed;
      unit.stepCurve = kStraightCurve;
      unit.stepArcDelta = 0;
      unit.stepArcEnd = 0;
      break;
    case kFlightStop:
      unit.stepCurve = kStraightCurve;
      // EndFlight comes first because it may fit the unit to the ground, and the pitch and height
      // below are read after that.
      EndFlight(unit, ctx);
      unit.stepEndPitch = unit.angles.values[1];
      // A unit stopping in the air keeps its rotor at take-off speed; on the ground the speed goes
      // to 0.
      unit.stepEndPose = ctx.phase == kPhaseLanded ? 0 : kTakeOffSpeed;
      unit.stepEndZ = unit.position.z;
      unit.stepArcDelta = 0;
      unit.stepArcEnd = 0;
      break;
    case kFlightSpinUp:
      unit.stepEndPose = kTakeOffSpeed;
      unit.bank = 0;
      unit.stepCurve = kStraightCurve;
      unit.stepEndPitch = unit.angles.values[1];
      break;
    default:
      break;
  }
}

// The animation speed a manoeuvre heads for, a twelfth of the way (and one more) at a time.
u16 PoseTarget(const CUnit& unit, i32 manoeuvre) {
  // The range relies on the order of the manoeuvre constants; those outside it slow towards 0.
  const i32 target = manoeuvre >= kFlightTurn && manoeuvre <= kFlightPassThrough ? kManoeuvreSpeed : 0;
  const i32 speed = unit.animSpeed;
  // From 0 towards 132 the first step gives 12. The extra one makes small gaps close: 131 becomes
  // 132, with no overshoot.
  if (speed < target) return u16(speed + (target - speed) / 12 + 1);
  if (speed > target) return u16(speed - (speed - target) / 12 - 1);
  return u16(target);
}

u16 Duration(CUnit& unit, const CFlightContext& ctx, const CFlightChoice& c) {
  CFlightTiming timing;
  timing.manoeuvre = c.manoeuvre;
  timing.curve = unit.stepCurve;
  // Flying into the centre has no chosen direction, so the heading stands in for it.
  timing.direction = c.manoeuvre == kFlightIntoCentre ? ctx.heading & 7 : c.r;
  timing.dz = std::abs(i32(unit.stepEndZ) - i32(unit.position.z));
  // Spin-up gains about six per tick: from 66 to 126 takes 11 ticks.
  timing.length = c.manoeuvre == kFlightSpinUp ? (kTakeOffSpeed - unit.animSpeed) / 6 + 1 : c.length;
  if (c.manoeuvre >= kFlightTurn && c.manoeuvre <= kFlightPassThrough) {
    timing.stepFactor = unit.GetStepTimeFactor(6, ctx.cx, ctx.cy, ctx.layer) & 0xFFFF;
    timing.weight = unit.GetSegmentBaseTicks(2, c.manoeuvre);
    // Each flying segment costs cover, held at 0 so that the byte does not wrap. Calling Duration
    // twice for one segment would charge it twice.
    unit.SetCoverLevel(u8(unit.coverLevel > kCoverLostPerSegment ? unit.coverLevel - kCoverLostPerSegment : 0));
  }
  return FlightManoeuvreTicks(timing);
}

}  // namespace

i32 CUnit::PlanFlightSegment() {
  CFlightContext ctx = ContextOf(*this);
  CFlightChoice c;
  switch (ctx.phase) {
    case kPhaseHolding:
      ChooseHolding(*this, ctx, c);
      break;
    case kPhaseAtEdge:
      ChooseAtEdge(*this, ctx, c);
      break;
    case kPhaseLifted:
      ChooseLifted(*this, ctx, c);
      break;
    // Turned, airborne and landed units all choose from the centre of their cell.
    default:
      ChooseAtCentre(*this, ctx, c);
      break;
  }
  MarkBeforeSetUp(*this, ctx, c);
  // Must precede SetUp, which overwrites it for the manoeuvres that set a pose of their own.
  stepEndPose = kNoPose;
  SetUp(*this, ctx, c);
  if (stepEndPose == kNoPose) stepEndPose = PoseTarget(*this, c.manoeuvre);
  // The timing needs the curve and end height from SetUp, so it cannot be worked out earlier.
  const u16 ticks = Duration(*this, ctx, c);
  // The deltas are written last because the choosers and SetUp still read those of the previous
  // segment.
  stepDeltaX = i16(stepEndX - position.x);
  stepDeltaY = i16(stepEndY - position.y);
  stepDeltaZ = i16(stepEndZ - position.z);
  stepDeltaDir = i8(u8(stepEndDir - angles.values[0]));
  stepDeltaPitch = i8(u8(stepEndPitch - angles.values[1]));
  stepDeltaPose = i16(stepEndPose - animSpeed);
  stepDuration = stepCountdown = ticks;
  // The answer is 0 when the segment takes no time.
  return ticks != 0 ? 1 : 0;
}
