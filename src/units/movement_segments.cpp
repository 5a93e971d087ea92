/*
 * Works out one segment of a ground unit's path: its end position, facing and pose, the deltas to
 * them and the duration in ticks. A lookup by anchor or by heading gives the curve code of a step.
 * An arc needs that code in plan.curve before FillSegment is called, while turns, stops and waits
 * set their own. The tables are constant and the plan belongs to the caller, so nothing is kept
 * between calls.
 */
#include "units/movement_segments.h"

#include "units/unit.h"
#include "units/unit_motion_values.h"

namespace {

constexpr u8 kAnchorLowX[9] = {128, 255, 128, 0, 0, 255, 255, 0, 128};
constexpr u8 kAnchorLowY[9] = {0, 128, 255, 128, 0, 0, 255, 255, 128};

constexpr u8 kArcCodes[8][8] = {
    {0xFF, 0x03, 0xFE, 0xB3, 0x40, 0x00, 0x02, 0x42},
    {0x83, 0xFF, 0x13, 0xFE, 0x52, 0x50, 0x10, 0x12},
    {0xFE, 0x93, 0xFF, 0x23, 0x22, 0x62, 0x60, 0x20},
    {0x33, 0xFE, 0xA3, 0xFF, 0x30, 0x32, 0x72, 0x70},
    {0xC0, 0xD2, 0xA2, 0xB0, 0xFF, 0x01, 0xFE, 0xB1},
    {0x80, 0xD0, 0xE2, 0xB2, 0x81, 0xFF, 0x11, 0xFE},
    {0x82, 0x90, 0xE0, 0xF2, 0xFE, 0x91, 0xFF, 0x21},
    {0xC2, 0x92, 0xA0, 0xF0, 0x31, 0xFE, 0xA1, 0xFF},
};
// Leaving the centre: [heading][step]; 0xFF where the unit must turn first.
constexpr u8 kDepartureCodes[8][8] = {
    {0x08, 0x05, 0xFF, 0x45, 0x44, 0x04, 0xFF, 0xFF},
    {0x55, 0x18, 0x15, 0xFF, 0xFF, 0x54, 0x14, 0xFF},
    {0xFF, 0x65, 0x28, 0x25, 0xFF, 0xFF, 0x64, 0x24},
    {0x35, 0xFF, 0x75, 0x38, 0x34, 0xFF, 0xFF, 0x74},
    {0x36, 0xFF, 0xFF, 0x46, 0x39, 0x37, 0xFF, 0x47},
    {0x56, 0x06, 0xFF, 0xFF, 0x57, 0x09, 0x07, 0xFF},
    {0xFF, 0x66, 0x16, 0xFF, 0xFF, 0x67, 0x19, 0x17},
    {0xFF, 0xFF, 0x76, 0x26, 0x27, 0xFF, 0x77, 0x29},
};
// Indexed by the low four bits of a curve code, so 16 entries cover any code; 10 to 15 name no
// curve and count 0.
constexpr i32 kArcFactors[16] = {7, 9, 10, 7, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0};

constexpr i32 kTurnLength = 8;
constexpr i32 kStraightLength = 8;
constexpr i32 kDiagonalLength = 11;
constexpr i32 kEighth = 32;
constexpr i8 kArcSteps = 48;

// Pose pairs by animation kind 0..4: turn right, turn left, straight, arc, stop.
struct CPosePair {
  u16 start = 0;
  u16 end = 0;
};
constexpr CPosePair kPosePairs[5][5] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{108, 120}, {120, 132}, {6, 30}, {30, 78}, {78, 102}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{132, 132}, {132, 132}, {132, 132}, {132, 0}, {126, 0}},
};
// The order is that of the columns of kPosePairs.
enum EPoseColumn { kPoseTurnRight, kPoseTurnLeft, kPoseStraight, kPoseArc, kPoseStop };

void SetPoses(CSegmentPlan& plan, i32 animationKind, EPoseColumn column) {
  const CPosePair pair = animationKind >= 0 && animationKind < 5 ? kPosePairs[animationKind][column]
                                                                 : CPosePair{};
  plan.pose = pair.start;
  plan.endPose = pair.end;
}

// The last argument picks the overload: an EPoseColumn goes to the table, a u16 pose comes here.
void SetPoses(CSegmentPlan& plan, u16 start, u16 end) {
  plan.pose = start;
  plan.endPose = end;
}

// The step's end: the next cell's edge toward this one, facing the step.
void EndAtNextEdge(CSegmentPlan& plan, i32 r, bool facingReady) {
  const i32 d = r & 7;
  plan.endDir = kDirFacing[d];
  // Until the facing is ready only the direction is set; the end stays at the start, where
  // FillSegment put it.
  if (!facingReady) return;
  const i32 opposite = kDirOpposite[d];
  plan.endX = AnchorX(CellOf(plan.x) + kDirDx[d], opposite);
  plan.endY = AnchorY(CellOf(plan.y) + kDirDy[d], opposite);
}

// A base of 10 ticks, time factor 8 and length 8 give 640 / 64 = 10 ticks; results past 65535 are
// held there instead of wrapping.
u16 ClampTicks(i64 length) {
  const i64 ticks = length / 64;
  return u16(ticks < 0 ? 0 : ticks > 0xFFFF ? 0xFFFF : ticks);
}

}  // namespace

// The loop stops before entry 8, so a unit at the centre gets kNoAnchor, not 8.
i32 AnchorOf(u16 x, u16 y) {
  for (i32 k = 0; k < 8; ++k)
    if ((x & 255) == kAnchorLowX[k] && (y & 255) == kAnchorLowY[k]) return k;
  return kNoAnchor;
}

// High byte the cell, low byte the place in it: the centre of cell 5 is 5 * 256 + 128 = 1408.
u16 AnchorX(i32 cx, i32 k) { return u16(cx << 8 | kAnchorLowX[k]); }
u16 AnchorY(i32 cy, i32 k) { return u16(cy << 8 | kAnchorLowY[k]); }

i32 FacingIndexOf(u8 facing) {
  for (i32 d = 0; d < 8; ++d)
    if (kDirFacing[d] == facing) return d;
  return 8;
}

u8 ArcCodeOf(i32 anchor, i32 direction) {
  if (anchor < 0 || anchor > 7 || direction < 0 || direction > 7) return 0xFF;
  return kArcCodes[anchor][direction];
}

u8 DepartureCodeOf(i32 heading, i32 direction) {
  if (heading < 0 || heading > 7 || direction < 0 || direction > 7) return 0xFF;
  return kDepartureCodes[heading][direction];
}

// Into the centre is the straight departure flown backwards.
u8 StopArcCodeOf(i32 facingIndex) {
  return facingIndex >= 0 && facingIndex < 8 ? u8(kDepartureCodes[facingIndex][facingIndex] | kBackwardCurve)
                                             : 0xFF;
}

i32 CurveTimeFactorOf(u8 code) { return kArcFactors[code & 15]; }

// A facing off the eighths turns only the rest, so it lands on the target instead of
// swinging past it for ever.
i32 TurnStepOf(i32 turn, bool wholeTurn) {
  if (wholeTurn) return turn;
  if (turn > kEighth) return kEighth;
  if (turn < -kEighth) return -kEighth;
  return turn;
}

void FillSegment(CSegmentPlan& plan, i32 kind, i32 r, const CSegmentTiming& timing, i32 fixedTicks) {
  plan.endX = plan.x;
  plan.endY = plan.y;
  plan.endDir = plan.facing;
  const i32 anim = timing.animationKind;
  i64 length = -1;
  const i64 base = i64(timing.baseTicks) * timing.timeFactor;
  // Directions 0 to 3 take the straight length, 4 to 7 the longer diagonal one.
  const i32 straightLength = r / 4 == 0 ? kStraightLength : kDiagonalLength;
  switch (kind) {
    case kSegmentTurn: {
      plan.curve = kStraightCurve;
      // The byte difference takes the short way round: from facing 240 to 32 it is 48, which a
      // vehicle cuts to 32, ending at 16. An exact half turn reads as -128 and goes left.
      const i32 turn = TurnStepOf(i8(u8(kDirFacing[r & 7] - plan.facing)), timing.squad);
      plan.endDir = u8(plan.facing + turn);
      SetPoses(plan, anim, turn > 0 || timing.squad ? kPoseTurnRight : kPoseTurnLeft);
      // The longer turn scales as one integer product, alike on every peer.
      length = base * timing.turnScale32 / kEighth * kTurnLength;
      break;
    }
    case kSegmentStraight:
      EndAtNextEdge(plan, r, timing.facingReady);
      plan.arcEnd = u8(kArcSteps);
      plan.arcDelta = kArcSteps;
      SetPoses(plan, anim, kPoseStraight);
      if (anim == 1) plan.curve = kStraightCurve;
      break;
    case kSegmentArc:
      // Codes below 0x80 run the curve from 0 to 48; those from 0x80 up to kStraightNoTurnCurve
      // run it back from 48 to 0.
      if (plan.curve < 0x80) {
        plan.arcEnd = u8(kArcSteps);
        plan.arcDelta = kArcSteps;
      } else if (plan.curve < kStraightNoTurnCurve) {
        plan.arcEnd = 0;
        plan.arcDelta = i8(-kArcSteps);
      }
      EndAtNextEdge(plan, r, true);
      SetPoses(plan, anim, kPoseArc);
      break;
    case kSegmentStop: {
      plan.endX = u16((plan.x & 0xFF00) | 128);
      plan.endY = u16((plan.y & 0xFF00) | 128);
      const i32 index = FacingIndexOf(plan.facing);
      // The curve is looked up by the opposite heading, the side the unit comes from, because it
      // is a departure flown backwards; index 8 gives 0xFF for a facing off the eighths.
      plan.curve = anim == 1 ? kStraightCurve : StopArcCodeOf(index < 8 ? kDirOpposite[index] : 8);
      plan.arcEnd = 0;
      plan.arcDelta = i8(-kArcSteps);
      SetPoses(plan, anim, kPoseStop);
      break;
    }
    case kSegmentStandUp:
      SetPoses(plan, 0, kPoseStoodUp);
      plan.curve = kStraightCurve;
      break;
    case kSegmentSettle:
      SetPoses(plan, kPoseWalked, 108);
      plan.curve = kStraightCurve;
      break;
    case kSegmentWait:
    case kSegmentPause:
      plan.curve = kStraightNoTurnCurve;
      plan.arcEnd = 0;
      plan.arcDelta = 0;
      break;
    default:
      plan.curve = kStraightCurve;
      plan.arcEnd = 0;
      plan.arcDelta = 0;
      break;
  }
  // A length of -1 means none yet: turns have theirs, other kinds up to kSegmentArc get it from
  // the curve or the step, and the rest take fixedTicks.
  if (length < 0 && kind <= kSegmentArc)
    length = plan.curve < kStraightNoTurnCurve ? base * kArcFactors[plan.curve & 15]
                                               : base * straightLength;
  plan.duration = length < 0 ? u16(fixedTicks < 0 ? 0 : fixedTicks) : ClampTicks(length);
  // Taken last, once the case has set its ends; deltaDir wraps to the short way, as the turn does.
  plan.deltaX = i16(plan.endX - plan.x);
  plan.deltaY = i16(plan.endY - plan.y);
  plan.deltaDir = i8(u8(plan.endDir - plan.facing));
  plan.deltaPose = i16(plan.endPose - plan.pose);
}
