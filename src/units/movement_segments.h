// The ground segment geometry that the real planner and the time estimate share: cell anchors,
// arc codes, pose pairs and lengths, and the fill of one segment from its kind.
#pragma once

#include "platform/types.h"

enum ESegmentKind : i32 {
  kSegmentTurn = 0,
  kSegmentStraight = 1,
  kSegmentStop = 2,
  kSegmentStandUp = 3,
  kSegmentSettle = 4,
  kSegmentArc = 5,
  kSegmentWait = 6,
  kSegmentPause = 7,
  kSegmentIdle = 8,
};

inline constexpr i32 kNoAnchor = 9;
inline constexpr i32 kPauseTicks = 20;
inline constexpr u16 kPoseStoodUp = 6;
inline constexpr u16 kPoseWalked = 102;

// The motion fields one segment reads and writes, copied off the unit.
struct CSegmentPlan {
  u16 x = 0;
  u16 y = 0;
  u8 facing = 0;
  u16 pose = 0;
  u16 endX = 0;
  u16 endY = 0;
  u8 endDir = 0;
  u8 curve = 0xFF;
  u8 arcEnd = 0;
  i8 arcDelta = 0;
  u16 endPose = 0;
  i16 deltaX = 0;
  i16 deltaY = 0;
  i8 deltaDir = 0;
  i16 deltaPose = 0;
  u16 duration = 0;
};

// Anchor 0..7 of the fine position within its cell, kNoAnchor elsewhere (the centre is 8).
i32 AnchorOf(u16 x, u16 y);
// The fine position of anchor k of cell (cx, cy).
u16 AnchorX(i32 cx, i32 k);
u16 AnchorY(i32 cy, i32 k);
// The facing index 0..7 of a facing byte, 8 off the eighths.
i32 FacingIndexOf(u8 facing);
// The arc code from anchor k (0..7) into direction d; 0xFF when the step cannot go on.
u8 ArcCodeOf(i32 anchor, i32 direction);
// The code that leaves the centre on heading index h (0..7) into direction d; 0xFF when the
// unit must turn first.
u8 DepartureCodeOf(i32 heading, i32 direction);
// The time factor of a curve code's curve.
i32 CurveTimeFactorOf(u8 code);
// The stop arc code into the centre for facing index f (0xFF off the eighths).
u8 StopArcCodeOf(i32 facingIndex);
// The signed facing change a turn segment makes toward `turn`: vehicles at most an eighth.
i32 TurnStepOf(i32 turn, bool wholeTurn);

struct CSegmentTiming {
  i32 baseTicks = 0;   // the unit's base ticks for the segment kind
  i32 timeFactor = 1;  // of the ground the segment starts on
  i32 animationKind = 0;
  bool squad = false;
  bool facingReady = true;
  i32 turnScale32 = 32;  // a turn's length in 32nds of an eighth's
};

// Fills the end values, poses, arc and length of a segment of kind toward direction r (or the
// step answer r), then its deltas; wait, pause and idle take `fixedTicks`.
void FillSegment(CSegmentPlan& plan, i32 kind, i32 r, const CSegmentTiming& timing, i32 fixedTicks);
