// The pose animation of the supply unit and the miner: the third of the object's four
// animation counters, moved frame by frame while it stays below the third frame count of
// the object's first mesh (a count of 0 counts as 1).
#pragma once

#include "objects/generic.h"
#include "objects/object_mesh.h"
#include "platform/types.h"

inline constexpr i32 kPoseTrack = 2;

inline i32 PoseFrameCount(const CGeneric& object) {
  const CObjectMesh* mesh = object.GetMesh(0);
  const i32 count = mesh ? mesh->GetTrackFrameCount(kPoseTrack) : 1;
  return count == 0 ? 1 : count;
}

inline u16& PoseFrame(CGeneric& object) { return object.extraValues[kPoseTrack - 1]; }

// Frames at or past the count are never shown: the frame stays.
inline void SetPoseFrame(CGeneric& object, i64 frame) {
  if (frame >= 0 && frame < PoseFrameCount(object)) PoseFrame(object) = u16(frame);
}

// One tick of an animation: ticks counts down, the frame moves by step.
template <class Ticks>
void StepPose(CGeneric& object, Ticks& ticks, i32 step) {
  if (ticks <= 0) return;
  --ticks;
  SetPoseFrame(object, i64(PoseFrame(object)) + step);
}
