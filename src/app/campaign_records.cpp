/*
 * Owns the campaign's three record arrays and defines how their records go to and from a stream.
 * Each record kind has one transfer function used for both reading and writing, so the two
 * directions cannot drift apart, and the array traits lead to it. The two lookup functions at the
 * end differ in that one grows the mission table and the other never does.
 */
#include "app/campaign_records.h"

#include "core/stream.h"
#include "core/transfer.h"

CWorldMapMissionArray worldMapMissions;
CMissionRequestArray missionStartRequests;
CDelayedSoundArray delayedSounds;

namespace {

// The order here is the stream form, so moving a field makes earlier streams unreadable. Twelve
// numbers take 48 bytes, which leaves 4 for each of the three strings in the traits' minimum of
// 60.
void TransferMission(CTransfer& t, CWorldMapMission& mission) {
  t.NarrowString(mission.missionScript).NarrowString(mission.missionFile);
  t.WideString(mission.description);
  t.U32(mission.state).U32(mission.groupMask).U32s(mission.values).U32s(mission.links);
}

void TransferRequest(CTransfer& t, CMissionRequest& request) { t.U32s(request.words); }

void TransferSound(CTransfer& t, CDelayedSound& sound) {
  t.U32(sound.countdown).NarrowString(sound.soundName).U32(sound.category);
}

}  // namespace

i32 CWorldMapMission::GetLink(i32 index) const {
  return index >= 0 && index < kWorldMapMissionLinks ? links[index] : -1;
}

void CWorldMapMission::Load(CStream& stream) { ReadForm(stream, *this, TransferMission); }

void CWorldMapMission::Save(CStream& stream) const { WriteForm(stream, *this, TransferMission); }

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
  ReadForm(stream, record, TransferRequest);
}

template <>
void CCampaignRecordTraits<CMissionRequest, 12>::Save(CStream& stream,
                                                  const CMissionRequest& record) {
  WriteForm(stream, record, TransferRequest);
}

template <>
void CCampaignRecordTraits<CDelayedSound, 12>::Load(CStream& stream, CDelayedSound& record) {
  ReadForm(stream, record, TransferSound);
}

template <>
void CCampaignRecordTraits<CDelayedSound, 12>::Save(CStream& stream, const CDelayedSound& record) {
  WriteForm(stream, record, TransferSound);
}

// Index 9 on a table of 4 makes it 10 long, so entries 4 to 8 appear too.
CWorldMapMission* EnsureWorldMapMission(i32 index) {
  if (index < 0) return nullptr;
  if (worldMapMissions.GetSize() <= index) worldMapMissions.SetSize(index + 1);
  return worldMapMissions.ElementAt(index);
}

CWorldMapMission* WorldMapMissionAt(i32 index) {
  return index >= 0 && index < worldMapMissions.GetSize() ? worldMapMissions.ElementAt(index)
                                                          : nullptr;
}
