// The owned object's stream form built byte by byte from its field table, for expected-bytes
// tests; it shares no code with the engine's writer.
#pragma once

#include <utility>
#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct OwnedObjectForm {
  MapObjectForm mapObject;
  std::vector<u8> player = NullReference();
  std::vector<u8> platoon = NullReference();
  std::vector<std::vector<u8>> weapons = std::vector<std::vector<u8>>(4, NullReference());
  std::vector<std::vector<u8>> crew = std::vector<std::vector<u8>>(9, NullReference());
  u8 colour = 0xFF;
  u8 originPlayer = 0xFF;
  u8 abandonedBy = 0xFF;
  u8 capturedFrom = 0xFF;
  u16 crewExperience = 0;
  u8 experienceLevel = 0;
  u16 previousVisibleMask = 0;
  u16 hiddenFromMask = 0;
  u16 previousHiddenFromMask = 0;
  u16 exposedToMask = 0;
  u16 previousExposedToMask = 0;
  u32 lastShotTick = 0;
  u16 shotRevealDuration = 0;
  u16 shotRevealMask = 0;
  u8 armedFlags = 0;
  u8 crewCount = 0;
  u8 crewCapacity = 0;
  u32 crewFlags = 0;
  u16 statusFlags = 0;
  u16 statusValues = 0;
  u8 lightsMode = 1;
  std::vector<u8> lastAttacker = NullReference();
  u32 attackedTick = 0;
  u32 workTick = 0;
  std::vector<u8> pendingOrder = NullReference();
  u32 queueFlags = 0;
  u32 queueGrowBy = 0;
  std::vector<std::vector<u8>> queue;  // one object reference per queued order
  u32 queueIndex = 0xFFFFFFFF;
  u8 groupNumber = 0xFF;
  u32 mainFiringPoint = 0xFFFFFFFF;
};
std::vector<u8> BuildOwnedObjectData(const OwnedObjectForm& object);

// The platoon, after the owned object's part: its members as an array of object references,
// then their cell offsets from the first member as an array of i16 pairs.
// A platoon member: the unit's reference bytes, its offset (three u16), extra value, value.
struct PlatoonMemberForm {
  std::vector<u8> unit;
  i16 x = 0;
  i16 y = 0;
  u16 z = 0;
  u32 extraValue = 0;
  u32 value = 0;
};

// A platoon after its owned-object part: the script instance (absent: one zero word), the
// member list (count, grow-by, entries), the leader index, the current order, the flags.
struct PlatoonForm {
  OwnedObjectForm owned;
  std::vector<u8> script = {0, 0, 0, 0};
  u32 membersGrowBy = 0;
  std::vector<PlatoonMemberForm> members;
  i32 leaderIndex = -1;
  std::vector<u8> currentOrder = {0, 0, 0, 0};
  u32 platoonFlags = 1;
};
std::vector<u8> BuildPlatoonData(const PlatoonForm& platoon);

}  // namespace testing_support
