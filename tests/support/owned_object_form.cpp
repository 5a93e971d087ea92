// The owned object's stream form laid out from its field table.
#include "support/owned_object_form.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

}  // namespace

// Lays an owned object, and a platoon built on top of one, out as a flat byte vector by appending
// field after field. The order of the calls is the format itself, so moving one shifts everything
// behind it. BuildPlatoonData begins with the bytes BuildOwnedObjectData returns, and those begin
// with the map object's.
std::vector<u8> BuildOwnedObjectData(const OwnedObjectForm& o) {
  std::vector<u8> out = BuildMapObjectData(o.mapObject);
  PutBytes(out, o.player);
  PutBytes(out, o.platoon);
  // No count goes ahead of the weapons or the crew: the default form gives 4 and 9 references, and
  // another length would move all later fields.
  for (const std::vector<u8>& weapon : o.weapons) PutBytes(out, weapon);
  for (const std::vector<u8>& member : o.crew) PutBytes(out, member);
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
  PutBytes(out, o.lastAttacker);
  PutU32(out, o.attackedTick);
  PutU32(out, o.workTick);
  PutBytes(out, o.pendingOrder);
  PutU32(out, o.queueFlags);
  // The count comes from the vector itself, so it agrees with the entries written after the
  // grow-by value.
  PutU32(out, u32(o.queue.size()));
  PutU32(out, o.queueGrowBy);
  for (const std::vector<u8>& order : o.queue) PutBytes(out, order);
  PutU32(out, o.queueIndex);
  out.push_back(o.groupNumber);
  PutU32(out, o.mainFiringPoint);
  return out;
}

std::vector<u8> BuildPlatoonData(const PlatoonForm& platoon) {
  std::vector<u8> out = BuildOwnedObjectData(platoon.owned);
  PutBytes(out, platoon.script);
  PutU32(out, u32(platoon.members.size()));
  PutU32(out, platoon.membersGrowBy);
  for (const PlatoonMemberForm& member : platoon.members) {
    PutBytes(out, member.unit);
    // The cast keeps the bits of a negative offset: -1 goes out as 0xFFFF.
    PutU16(out, u16(member.x));
    PutU16(out, u16(member.y));
    PutU16(out, member.z);
    PutU32(out, member.extraValue);
    PutU32(out, member.value);
  }
  // The default leader index -1 becomes 0xFFFFFFFF.
  PutU32(out, u32(platoon.leaderIndex));
  PutBytes(out, platoon.currentOrder);
  PutU32(out, platoon.platoonFlags);
  return out;
}

}  // namespace testing_support
