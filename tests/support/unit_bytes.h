// The unit's part of its stream form, after the commandable object's, written by hand from
// the field table in its save order (the weapon choices before their ranges), for a unit whose
// effect and linked-object references are null.
#pragma once

#include <vector>

#include "platform/types.h"
#include "data_writers/le_bytes.h"

namespace testing_support {

struct UnitFields {
  u8 goalX = 0, goalY = 0;
  u16 goalFlags = 0, goalAltitude = 0;
  u64 pathSteps = 0, airLevels = 0, savedPathSteps = 0;
  u8 routeGoalX = 0, routeGoalY = 0;
  u16 makeWayCost = 0;
  u8 waitDirs = 0;
  u16 waitTicks = 0, stepDuration = 0, stepCountdown = 0;
  u16 stepEndX = 0, stepEndY = 0, stepEndZ = 0;
  u8 stepCurve = 0, stepEndDir = 0, stepArcEnd = 0;
  u16 stepEndPose = 0;
  u16 stepDeltaX = 0, stepDeltaY = 0, stepDeltaZ = 0;
  u8 stepDeltaDir = 0, stepArcDelta = 0;
  u16 stepDeltaPose = 0;
  u8 bank = 0, stepEndPitch = 0, stepDeltaPitch = 0;
  u16 animSpeed = 0;
  u8 animPhase = 0;
  u16 height = 0;
  u8 enterCountdown = 0;
  u16 linkedPoint[3] = {};
  u8 mineSweepCountdown = 0;
  u8 weaponChoiceA = 0xFF, weaponChoiceB = 0xFF, rangeA = 0xFF, rangeB = 0xFF;
  u32 crewExitArgument = 0;
};

inline std::vector<u8> UnitTailBytes(const UnitFields& u) {
  std::vector<u8> out;
  out.push_back(u.goalX);
  out.push_back(u.goalY);
  PutU16(out, u.goalFlags);
  PutU16(out, u.goalAltitude);
  PutU64(out, u.pathSteps);
  PutU64(out, u.airLevels);
  PutU64(out, u.savedPathSteps);
  out.push_back(u.routeGoalX);
  out.push_back(u.routeGoalY);
  PutU16(out, u.makeWayCost);
  out.push_back(u.waitDirs);
  for (u16 word : {u.waitTicks, u.stepDuration, u.stepCountdown, u.stepEndX, u.stepEndY, u.stepEndZ})
    PutU16(out, word);
  out.push_back(u.stepCurve);
  out.push_back(u.stepEndDir);
  out.push_back(u.stepArcEnd);
  for (u16 word : {u.stepEndPose, u.stepDeltaX, u.stepDeltaY, u.stepDeltaZ}) PutU16(out, word);
  out.push_back(u.stepDeltaDir);
  out.push_back(u.stepArcDelta);
  PutU16(out, u.stepDeltaPose);
  out.push_back(u.bank);
  out.push_back(u.stepEndPitch);
  out.push_back(u.stepDeltaPitch);
  PutU16(out, u.animSpeed);
  out.push_back(u.animPhase);
  for (int effect = 0; effect < 4; ++effect) PutU32(out, 0);  // two motion, two ground effects
  PutU16(out, u.height);
  out.push_back(u.enterCountdown);
  PutU32(out, 0);  // no linked object
  for (u16 word : u.linkedPoint) PutU16(out, word);
  for (u8 byte : {u.mineSweepCountdown, u.weaponChoiceA, u.weaponChoiceB, u.rangeA, u.rangeB})
    out.push_back(byte);
  PutU32(out, u.crewExitArgument);
  return out;
}

}  // namespace testing_support
