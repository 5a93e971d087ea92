// The animation record a human plays its body from: walk-cycle bases, seventeen runs of key
// poses and the poses at which shots leave.
#pragma once

#include "platform/types.h"

inline constexpr i32 kHumanAnimations = 17;

enum HumanAnimation : i32 {
  kAnimIdleStanding = 0,
  kAnimWalk = 3,
  kAnimFireStanding = 4,
  kAnimDie = 5,
  kAnimLieDown = 6,
  kAnimStandUp = 7,
  kAnimIdleLying = 8,
  kAnimCrawl = 10,
  kAnimFireLying = 11,
  kAnimDieLying = 12,
  kAnimSeatRole0 = 13,
  kAnimSeatRole1 = 14,
  kAnimSeatRole2 = 15,
  kAnimSeatPlain = 16,
};

struct CAnimationRecord {
  u32 walkBase[2] = {};  // standing, lying
  u32 first[kHumanAnimations] = {};
  u32 last[kHumanAnimations] = {};
  u32 firePose[2] = {};  // standing, lying
  u32 seatFirePose[3] = {};
};

// The record named by id when it is an animation record (a named-data record of 164 bytes);
// all zero otherwise. Walk-cycle bases of 0 count as 1.
CAnimationRecord ReadAnimationRecord(i32 recordId);
