// The unit's per-tick behaviour: the animation both dispatchers run first, states 0-9, the
// interpolation of a running ground segment, and the tear-out of a unit whose tick failed.
#include "buildings/building.h"
#include "effects/attached_effect.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "units/movement_curves.h"
#include "units/segment_rules.h"
#include "units/unit.h"
#include "units/unit_airspace.h"
#include "units/unit_record.h"

namespace {

// Runs one tick of a unit: it animates, then acts on the state, with one dispatcher for units with
// a driver and one for those without. Both return 1 when the state was dealt with here and 0 to
// leave it to the caller. Moving states count a running segment down and look for the next one
// only once it has ended. Supply states finish turning first, then wait in rounds of this many
// ticks before a building is asked to serve. TearOut takes a unit off the lists, the block grid
// and the cells it holds.
constexpr i32 kEnterRoundTicks = 20;

}  // namespace

void CUnit::AnimateTick() {
  const i32 kind = GetAnimationKind();
  if (kind == kAnimTurnWhileMoving && ((flags & kUnitMoving) || airLevels != 0))
    angles.values[0] = u8(angles.values[0] + 2);
  if (kind == kAnimRotor) {
    animPhase = u8(animPhase + animSpeed / 6);
    // The speed picks one of four frame groups eight apart: 100 adds 16 to the phase and selects
    // frame 16.
    const i32 step = animSpeed > 108 ? 3 : animSpeed > 96 ? 2 : animSpeed > 84 ? 1 : 0;
    animationFrame = u16(8 * step);
  }
  if (kind == kAnimTogglePose) animationFrame ^= 0x10;
  const i32 state = GetState();
  // During a ground segment AdvanceFrameAndLean steers the bank, so levelling it here as well
  // would work against the lean.
  if (state == kUnitStateMoving || state == kUnitStateTurning) return;
  if (IsFlyingClass()) {
    bank = TowardZero(bank);
    // A value of 16 or more means the plan holds something beyond the entry nibble of byte 0.
    if (kind != kAnimTurnWhileMoving && airLevels >= 16) angles.values[2] = u8(bank);
  }
  if (RecordValue(*this, kValueGroundFit) == kGroundFitBanks) {
    bank = TowardZero(bank);
    angles.values[2] = u8(bank);
  }
  // For rotors stepEndPose acts as the floor to which the speed falls, one per tick.
  if (kind == kAnimRotor && stepEndPose < animSpeed) --animSpeed;
}

// Does nothing more while a segment runs. On the tick it ends, the next is sought at once, and the
// outcome decides between keeping the state and going idle; class 5 has no planning call here.
i32 CUnit::RunMovementStep() {
  const i32 movementClass = GetMovementClassOfRecord();
  i32 keep = 0;
  if (movementClass == 5) {
    if (AdvanceSimpleFlightSegment()) return 1;
  } else if (movementClass == 3 || movementClass == 4) {
    if (AdvanceFlightSegment()) return 1;
    PlanFlightSegment();
  } else {
    if (AdvanceStep()) return 1;
    StartNextMoveSegment(&keep);
  }
  // A guided unit keeps its state even when no further segment was started.
  if (flags & kUnitGuided) return 1;
  if ((flags & kUnitMoving) || (!IsFlyingClass() && keep != 0)) {
    SetStateAndSettle(GetState());
  } else {
    SetStateAndSettle(kStateIdle);
  }
  return 1;
}

i32 CUnit::BehaveInSupplyState() {
  const i32 state = GetState();
  if (state == kUnitStateToSupply || state == kUnitStateToSupplyCancelled) {
    // This call also advances the turn, so it must run once on each tick of the approach.
    if (IsTurning()) return 1;
    if (IsFlyingClass()) ClearAltitudeGoal();
    if (state == kUnitStateToSupply) {
      enterCountdown = kEnterRoundTicks;
      SetStateAndSettle(kUnitStateOnSupply);
    } else {
      SettleIdle();
    }
    return 1;
  }
  // A count of 20 uses up 20 ticks here; the building is looked up on the tick after.
  if (enterCountdown >= 1) {
    --enterCountdown;
    SetStateAndSettle(kUnitStateOnSupply);
    return 1;
  }
  CObjectRef<CMapObject> found;
  CBuilding* building = AsBuilding(FindObjectAtCell(3, GetCellX(), GetCellY(), GetLevel(), found, this));
  // A supply building that is not enabled costs another full round. With no such building in the
  // cell the unit simply goes idle.
  if (building && building->GetBuildingKind() == kBuildingKindSupply && !building->enabled) {
    enterCountdown = kEnterRoundTicks;
    SetStateAndSettle(kUnitStateOnSupply);
    return 1;
  }
  if (building && building->GetBuildingKind() == kBuildingKindSupply) building->ServeUnit(*this);
  SettleIdle();
  return 1;
}

i32 CUnit::Behave() {
  AnimateTick();
  // A nonzero result ends the tick before the state is looked at.
  if (CCommandableObject::TickWithDriver()) return 1;
  switch (GetState()) {
    case kUnitStateDeployed:
      return 1;
    case kUnitStateMoving:
    case kUnitStateTurning:
      return RunMovementStep();
    case kUnitStateToSupply:
    case kUnitStateToSupplyCancelled:
    case kUnitStateOnSupply:
      return BehaveInSupplyState();
    case kUnitStateSupplyCancelled:
      SettleIdle();
      return 1;
    case kUnitStateClearingExit:
      if (IsManned()) {
        // The unit is made idle for the attempt to clear the exit; if that returns 1, idling is
        // withdrawn and the same state tries again next tick.
        SetIdle(1);
        if (MakeRoomAtExit(crewExitArgument) == 1) {
          SetIdle(0);
          SetStateAndSettle(kUnitStateClearingExit);
          return 1;
        }
      }
      if (IsDeployed()) {
        SetState(kUnitStateDeployed);
      } else {
        SetStateAndSettle(kStateIdle);
      }
      return 1;
    default:
      return 0;
  }
}

i32 CUnit::BehaveWithoutDriver() {
  AnimateTick();
  switch (GetState()) {
    case kStateIdle:
    case kStateWaiting:
    case kUnitStateDeployed:
    // Without a driver the supply states stand still: enterCountdown does not fall and no building
    // is asked to serve.
    case kUnitStateToSupply:
    case kUnitStateToSupplyCancelled:
    case kUnitStateOnSupply:
    case kUnitStateSupplyCancelled:
      return 1;
    case kUnitStateMoving:
    case kUnitStateTurning:
      return RunMovementStep();
    case kUnitStateClearingExit:
      if (IsManned()) {
        if (MakeRoomAtExit(crewExitArgument) == 1) {
          SetStateAndSettle(kUnitStateClearingExit);
          return 1;
        }
        flags |= kUnitRefreshPanel;
      }
      if (IsDeployed()) {
        SetState(kUnitStateDeployed);
      } else {
        SettleIdle();
      }
      return 1;
    default:
      return 0;
  }
}

// Advances the motion as well as reporting on it: when a segment ends it tries to start another,
// and returns 1 if the unit is still under way.
i32 CUnit::IsTurning() {
  const i32 movementClass = GetMovementClassOfRecord();
  if (movementClass == 3 || movementClass == 4) {
    if (AdvanceFlightSegment()) return 1;
    PlanFlightSegment();
    return (flags & kUnitMoving) ? 1 : 0;
  }
  if (movementClass == 5) return AdvanceSimpleFlightSegment() ? 1 : (flags & kUnitMoving) ? 1 : 0;
  if (AdvanceStep()) return 1;
  i32 keep = 0;
  StartNextMoveSegment(&keep);
  return (flags & kUnitMoving) || keep ? 1 : 0;
}

void CUnit::TurnTo(u8 facing) {
  SetGoal(-1, -1, -1, facing, 0xFF, -1);
  // A unit already moving only receives the goal; the planning call at the end of its current
  // segment takes it up.
  if (flags & kUnitMoving) return;
  if (IsFlyingClass()) {
    PlanFlightSegment();
  } else {
    i32 keep = 0;
    StartNextMoveSegment(&keep);
  }
}

void CUnit::TurnToAtAltitude(u8 facing, u16 altitude, i32 gentle) {
  if (!IsFlyingClass()) {
    TurnTo(facing);
    return;
  }
  SetGoal(-1, -1, 1, facing, gentle ? 0xF1 : 0xFF, -1);
  goalAltitude = altitude;
  flags |= kUnitAltitudeGoal;
  // Unlike TurnTo, this plans at once even if the unit is already moving.
  PlanFlightSegment();
}

i32 CUnit::AdvanceStep() {
  CrushSquadsUnderneath();
  return MovementStep();
}

// Takes the stored end values as they are, so rounding in the interpolation never carries over
// into the next segment.
void CUnit::ArriveAtStepEnd() {
  position.x = stepEndX;
  position.y = stepEndY;
  angles.values[0] = stepEndDir;
  animationFrame = stepEndPose;
}

// Interpolates backwards from the end of the segment, with left as the ticks still to go. For a
// straight run of 8 ticks over 256 units, 2 ticks left put the unit 64 units short of the end.
void CUnit::MoveAlongStep(i32 left) {
  // Guards the divisions below against a zero duration.
  const i32 duration = stepDuration ? stepDuration : 1;
  CMapPos at = position;
  CByte3 turn = angles;
  if (stepCurve == kStraightCurve || stepCurve == kStraightNoTurnCurve) {
    at.x = u16(stepEndX - stepDeltaX * left / duration);
    at.y = u16(stepEndY - stepDeltaY * left / duration);
    turn.values[0] = u8(stepEndDir - stepDeltaDir * left / duration);
  } else {
    // With arc end 40, arc delta 40, duration 20 and 5 ticks left the index is 29; the clamp keeps
    // it inside the curve table.
    i32 j = stepArcEnd - stepArcDelta * left / duration - 1;
    j = j < 0 ? 0 : j > kCurvePoints - 1 ? kCurvePoints - 1 : j;
    const CCurvePoint p =
        PlaceCurvePoint(GetCurvePoint(stepCurve & 15, j), (stepCurve >> 4) & 7);
    // The high byte is the cell and 0x80 its middle, so curve offsets count from the centre of the
    // cell the unit is in now.
    at.x = u16(((position.x & 0xFF00) | 0x80) + p.dx);
    at.y = u16(((position.y & 0xFF00) | 0x80) + p.dy);
    // Facings wrap at 256, so 128 is half a circle.
    turn.values[0] = u8(p.facing + ((stepCurve & 0x80) ? 128 : 0));
  }
  SetPosition(at, turn, 0);
}

void CUnit::AdvanceFrameAndLean(i32 left, u8 startFacing) {
  const i32 duration = stepDuration ? stepDuration : 1;
  animationFrame = u16(stepEndPose - stepDeltaPose * left / duration);
  if (stepDeltaX == 0 && stepDeltaY == 0) {
    bank = TowardZero(bank);
  } else {
    // The lean aims at four times this tick's turn. The i8 cast takes the short way round: from
    // 254 to 1 is +3, a target of 12.
    bank = Toward(bank, 4 * i8(u8(angles.values[0] - startFacing)));
  }
}

// Returns 1 while the segment has ticks left, and 0 both when none was running and on the tick of
// arrival. The facing is saved before the move because the lean is worked out from the change.
i32 CUnit::MovementStep() {
  const u8 startFacing = angles.values[0];
  if (stepCountdown == 0) return 0;
  if (--stepCountdown == 0) {
    ArriveAtStepEnd();
    return 0;
  }
  const i32 c = stepCountdown;
  MoveAlongStep(c);
  AdvanceFrameAndLean(c, startFacing);
  SettleOnTerrain();
  CutLongSegment(c);
  return 1;
}

void CUnit::CutLongSegment(i32 left) {
  if (stepDuration <= kLongSegmentTicks || left >= stepDuration - kLongSegmentCut) return;
  // Once more than kLongSegmentCut ticks of a long segment have run, a count of 1 makes the next
  // tick jump straight to its end.
  stepCountdown = 1;
  if (flags & kUnitWaiting) {
    CUnit* partner = (waitDirs & 15) != kNoWaitDir ? FindWaitPartner() : nullptr;
    if (partner) partner->waitDirs = u8(partner->waitDirs | 0xF0);
    flags &= ~kUnitWaiting;
  }
}

void CUnit::TearOut() {
  // Keeps the unit alive while the platoon, the player and the registers let go of it.
  CObjectRef<CUnit> hold(this);
  flags &= ~(kFlagActive | kUnitOnMap);
  if (platoon) platoon->RemoveMember(this);
  if (player && (flags & kUnitListed)) {
    player->RemoveUnit(this, 1, 0);
    flags &= ~kUnitListed;
  }
  Unregister();
  if (currentWorld) currentWorld->RemoveFromBlockGrid(this, position.BlockX(), position.BlockY());
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 layer = GetLevel();
  if (IsFlyingClass() && airLevels != 0) {
    // Another flier in the same cell and level with an equal byte 0 relies on the same bits, so
    // they stay set for it.
    bool shared = false;
    if (IsCellOnMap(x, y))
      WalkBlockList(BlockIndex(x >> 2, y >> 2), [&](CObjectBase* entry) {
        CUnit* other = AsUnit(AsGeneric(entry));
        shared = other && other != this && other->IsFlyingClass() && other->GetCellX() == x &&
                 other->GetCellY() == y && other->GetLevel() == layer &&
                 (other->airLevels & 0xFF) == (airLevels & 0xFF);
        return shared;
      });
    if (!shared) ReleaseAirspace();
  } else if (IsFlyingClass()) {
    MarkCells(0, x, y, layer, 1);
  } else {
    CObjectRef<CMapObject> found;
    // The cell is freed only if no other object is found standing there.
    if (!FindObjectAtCell(1, x, y, layer, found, this)) SetCellOccupancy(0, x, y, layer);
  }
}

