// The campaign's three record arrays: the missions on its world map, the mission starts the
// natives queue for the main thread, and the sounds it plays later; with their stream forms.
#pragma once

#include <new>

#include "core/grow_array.h"
#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kWorldMapMissionValues = 6;
inline constexpr i32 kWorldMapMissionLinks = 4;
// Bits of CWorldMapMission::state.
inline constexpr u32 kMissionStateValueMask = 0x0F;
inline constexpr u32 kMissionStateFlag4 = 0x10;
inline constexpr u32 kMissionStateFlag5 = 0x20;

struct CWorldMapMission {
  CNarrowString missionScript{};  // base name under "Scripts\Campaigns\"; empty: cannot start
  CNarrowString missionFile{};
  CWideString description{};
  u32 state = 0;
  u32 groupMask = 0;
  i32 values[kWorldMapMissionValues] = {};
  i32 links[kWorldMapMissionLinks] = {};

  // -1 for an index outside 0..3.
  i32 GetLink(i32 index) const;
  void Load(CStream& stream);
  void Save(CStream& stream) const;
};

struct CMissionRequest {
  u32 words[3] = {};
};

struct CDelayedSound {
  i32 countdown = 0;  // ticks
  CNarrowString soundName{};
  i32 category = -1;  // -1: the buildings volume
};

// MinBytes: the shortest stream form of one record, which bounds a loaded count.
template <class R, u32 MinBytes>
struct CCampaignRecordTraits {
  static constexpr u32 kMinStreamBytes = MinBytes;
  static void Construct(R* record) { new (record) R; }
  static void Destroy(R* record) { record->~R(); }
  static void Load(CStream& stream, R& record);
  static void Save(CStream& stream, const R& record);
};

class CWorldMapMissionArray
    : public CGrowArray<CWorldMapMission, CCampaignRecordTraits<CWorldMapMission, 60>> {
 public:
  u32 GetClassId() const override { return 0; }
};

class CMissionRequestArray
    : public CGrowArray<CMissionRequest, CCampaignRecordTraits<CMissionRequest, 12>> {
 public:
  u32 GetClassId() const override { return 0; }
};

class CDelayedSoundArray
    : public CGrowArray<CDelayedSound, CCampaignRecordTraits<CDelayedSound, 12>> {
 public:
  u32 GetClassId() const override { return 0; }
};

extern CWorldMapMissionArray worldMapMissions;
extern CMissionRequestArray missionStartRequests;
extern CDelayedSoundArray delayedSounds;

// Makes the world-map array at least index + 1 long; null for a negative index.
CWorldMapMission* EnsureWorldMapMission(i32 index);
// The record at index, or null outside the array.
CWorldMapMission* WorldMapMissionAt(i32 index);
