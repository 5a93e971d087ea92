// The owned object's stream form laid out from its field table.
#include "support/owned_object_form.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

void Append(std::vector<u8>& out, const std::vector<u8>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<u8> BuildOwnedObjectData(const OwnedObjectForm& o) {
  std::vector<u8> out = BuildMapObjectData(o.mapObject);
  Append(out, o.player);
  Append(out, o.platoon);
  for (const std::vector<u8>& weapon : o.weapons) Append(out, weapon);
  for (const std::vector<u8>& member : o.crew) Append(out, member);
  for (u8 value : {o.colour, o.originPlayer, o.abandonedBy, o.capturedFrom}) out.push_back(value);
  PutU16(out, o.crewExperience);
  out.push_back(o.experienceLevel);
  for (u16 mask : {o.previousVisibleMask, o.hiddenFromMask, o.previousHiddenFromMask,
                   o.exposedToMask, o.previousExposedToMask})
    PutU16(out, mask);
  PutU32(out, o.lastShotTick);
  PutU16(out, o.shotRevealDuration);
  PutU16(out, o.shotRevealMask);
  for (u8 value : {o.armedFlags, o.crewCount, o.crewCapacity}) out.push_back(value);
  PutU32(out, o.crewFlags);
  PutU16(out, o.statusFlags);
  PutU16(out, o.statusValues);
  out.push_back(o.lightsMode);
  Append(out, o.lastAttacker);
  PutU32(out, o.attackedTick);
  PutU32(out, o.workTick);
  Append(out, o.pendingOrder);
  PutU32(out, o.queueFlags);
  PutU32(out, u32(o.queue.size()));
  PutU32(out, o.queueGrowBy);
  for (const std::vector<u8>& order : o.queue) Append(out, order);
  PutU32(out, o.queueIndex);
  out.push_back(o.groupNumber);
  PutU32(out, o.mainFiringPoint);
  return out;
}

std::vector<u8> BuildPlatoonData(const PlatoonForm& platoon) {
  std::vector<u8> out = BuildOwnedObjectData(platoon.owned);
  Append(out, platoon.script);
  PutU32(out, u32(platoon.members.size()));
  PutU32(out, platoon.membersGrowBy);
  for (const PlatoonMemberForm& member : platoon.members) {
    Append(out, member.unit);
    PutU16(out, u16(member.x));
    PutU16(out, u16(member.y));
    PutU16(out, member.z);
    PutU32(out, member.extraValue);
    PutU32(out, member.value);
  }
  PutU32(out, u32(platoon.leaderIndex));
  Append(out, platoon.currentOrder);
  PutU32(out, platoon.platoonFlags);
  return out;
}

}  // namespace testing_support
