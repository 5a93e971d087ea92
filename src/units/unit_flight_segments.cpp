// One tick of a running flight manoeuvre: the aircraft is interpolated toward the segment's
// end, its bank follows the turn rate, and a wait too long for its partner is cut short.
#include "units/movement_curves.h"
#include "units/segment_rules.h"
#include "units/unit.h"
#include "units/unit_motion_values.h"
#include "units/unit_record.h"

namespace {


bool IsStraight(u8 curve) { return curve == kStraightCurve || curve == kStraightNoTurnCurve; }

i32 Lerp(i32 end, i32 delta, i32 left, i32 duration) { return end - delta * left / duration; }

// The point of the curve at this tick, about the centre of the cell the unit is in.
CCurvePoint CurvePointNow(const CUnit& unit, i32 left, i32 duration) {
  i32 index = unit.stepArcEnd - unit.stepArcDelta * left / duration - 1;
  index = index < 0 ? 0 : index > kCurvePoints - 1 ? kCurvePoints - 1 : index;
  CCurvePoint point = PlaceCurvePoint(GetCurvePoint(unit.stepCurve & 15, index), (unit.stepCurve >> 4) & 7);
  if (unit.stepCurve & kBackwardCurve) point.facing = u8(point.facing + 128);
  return point;
}

u16 CellCentre(u16 fine) { return u16((fine & 0xFF00) | 0x80); }

// The bank follows the turn rate, and levels out while the unit does not move across.
i8 BankAfter(i8 bank, u8 startFacing, u8 facing, bool hovering) {
  return hovering ? TowardZero(bank) : Toward(bank, 4 * i8(u8(facing - startFacing)));
}

}  // namespace

i32 CUnit::AdvanceFlightSegment() {
  if (stepCountdown == 0) return 0;
  const u8 startFacing = angles.values[0];
  const bool turnsBody = GetAnimationKind() != kAnimTurnWhileMoving;
  const bool hovering = stepDeltaX == 0 && stepDeltaY == 0;
  if (--stepCountdown == 0) {
    position.x = stepEndX;
    position.y = stepEndY;
    position.z = stepEndZ;
    if (turnsBody) angles.values[0] = stepEndDir;
    angles.values[1] = stepEndPitch;
    animSpeed = stepEndPose;
    bank = BankAfter(bank, startFacing, angles.values[0], hovering);
    if (turnsBody && airLevels > 15) angles.values[2] = u8(bank);
    return 0;
  }
  const i32 left = stepCountdown;
  const i32 duration = stepDuration ? stepDuration : 1;
  CMapPos at = position;
  CByte3 turn = angles;
  at.z = u16(Lerp(stepEndZ, stepDeltaZ, left, duration));
  if (IsStraight(stepCurve)) {
    at.x = u16(Lerp(stepEndX, stepDeltaX, left, duration));
    at.y = u16(Lerp(stepEndY, stepDeltaY, left, duration));
    if (turnsBody) turn.values[0] = u8(Lerp(stepEndDir, stepDeltaDir, left, duration));
  } else {
    const CCurvePoint point = CurvePointNow(*this, left, duration);
    at.x = u16(CellCentre(position.x) + point.dx);
    at.y = u16(CellCentre(position.y) + point.dy);
    if (turnsBody) turn.values[0] = point.facing;
  }
  turn.values[1] = u8(Lerp(stepEndPitch, stepDeltaPitch, left, duration));
  animSpeed = u16(Lerp(stepEndPose, stepDeltaPose, left, duration));
  bank = BankAfter(bank, startFacing, turn.values[0], hovering);
  if (turnsBody && airLevels > 15) turn.values[2] = u8(bank);
  SetPosition(at, turn, 0);
  CutLongSegment(left);
  return 1;
}

i32 CUnit::AdvanceSimpleFlightSegment() {
  if (stepCountdown == 0) return 0;
  const u8 startFacing = angles.values[0];
  if (--stepCountdown == 0) {
    position.x = stepEndX;
    position.y = stepEndY;
    position.z = stepEndZ;
    angles.values[0] = stepEndDir;
    animationFrame = stepEndPose;
    return 0;
  }
  const i32 left = stepCountdown;
  const i32 duration = stepDuration ? stepDuration : 1;
  CMapPos at = position;
  CByte3 turn = angles;
  if (IsStraight(stepCurve)) {
    at.x = u16(Lerp(stepEndX, stepDeltaX, left, duration));
    at.y = u16(Lerp(stepEndY, stepDeltaY, left, duration));
    at.z = u16(Lerp(stepEndZ, stepDeltaZ, left, duration));
    turn.values[0] = u8(Lerp(stepEndDir, stepDeltaDir, left, duration));
  } else {
    const CCurvePoint point = CurvePointNow(*this, left, duration);
    at.x = u16(CellCentre(position.x) + point.dx);
    at.y = u16(CellCentre(position.y) + point.dy);
    turn.values[0] = point.facing;
  }
  animationFrame = u16(Lerp(stepEndPose, stepDeltaPose, left, duration));
  // No levelling out here: a turn on the spot still banks.
  bank = BankAfter(bank, startFacing, turn.values[0], false);
  SetPosition(at, turn, 0);
  return 1;
}
