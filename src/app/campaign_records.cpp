#include "app/campaign_records.h"

#include "core/stream.h"

CWorldMapMissionArray worldMapMissions;
CMissionRequestArray missionStartRequests;
CDelayedSoundArray delayedSounds;

namespace {

void ReadI32(CStream& stream, i32& value) {
  u32 word = 0;
  stream.ReadU32(word);
  value = i32(word);
}

}  // namespace

i32 CWorldMapMission::GetLink(i32 index) const {
  return index >= 0 && index < kWorldMapMissionLinks ? links[index] : -1;
}

void CWorldMapMission::Load(CStream& stream) {
  ReadNarrowString(stream, missionScript);
  ReadNarrowString(stream, missionFile);
  ReadWideString(stream, description);
  stream.ReadU32(state).ReadU32(groupMask);
  for (i32& value : values) ReadI32(stream, value);
  for (i32& link : links) ReadI32(stream, link);
}

void CWorldMapMission::Save(CStream& stream) const {
  WriteNarrowString(stream, missionScript);
  WriteNarrowString(stream, missionFile);
  WriteWideString(stream, description);
  stream.WriteU32(state).WriteU32(groupMask);
  for (i32 value : values) stream.WriteU32(u32(value));
  for (i32 link : links) stream.WriteU32(u32(link));
}

template <>
void CCampaignRecordTraits<CWorldMapMission, 60>::Load(CStream& stream, CWorldMapMission& record) {
  record.Load(stream);
}

template <>
void CCampaignRecordTraits<CWorldMapMission, 60>::Save(CStream& stream,
                                                   const CWorldMapMission& record) {
  record.Save(stream);
}

template <>
void CCampaignRecordTraits<CMissionRequest, 12>::Load(CStream& stream, CMissionRequest& record) {
  for (u32& word : record.words) stream.ReadU32(word);
}

template <>
void CCampaignRecordTraits<CMissionRequest, 12>::Save(CStream& stream,
                                                  const CMissionRequest& record) {
  for (u32 word : record.words) stream.WriteU32(word);
}

template <>
void CCampaignRecordTraits<CDelayedSound, 12>::Load(CStream& stream, CDelayedSound& record) {
  ReadI32(stream, record.countdown);
  ReadNarrowString(stream, record.soundName);
  ReadI32(stream, record.category);
}

template <>
void CCampaignRecordTraits<CDelayedSound, 12>::Save(CStream& stream, const CDelayedSound& record) {
  stream.WriteU32(u32(record.countdown));
  WriteNarrowString(stream, record.soundName);
  stream.WriteU32(u32(record.category));
}

CWorldMapMission* EnsureWorldMapMission(i32 index) {
  if (index < 0) return nullptr;
  if (worldMapMissions.GetSize() <= index) worldMapMissions.SetSize(index + 1);
  return worldMapMissions.ElementAt(index);
}

CWorldMapMission* WorldMapMissionAt(i32 index) {
  return index >= 0 && index < worldMapMissions.GetSize() ? worldMapMissions.ElementAt(index)
                                                          : nullptr;
}
