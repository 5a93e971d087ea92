// The music player's track choice and its stream form.
#include "audio/music_player.h"

#include "audio/music_requests.h"
#include "audio/music_tracks.h"
#include "audio/playing_sounds.h"
#include "audio/sound_system.h"
#include "core/stream.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"

namespace {

// The saved fields in their stream order.
template <class Visit>
void ForEachSavedField(CMusicPlayer& player, Visit&& visit) {
  visit(player.race);
  visit(player.lastIndex);
  visit(player.lastList);
  for (i32& position : player.positions) visit(position);
  visit(player.battleRepeats);
  visit(player.alarm);
  visit(player.alarmTick);
  visit(player.checkCountdown);
}

bool IsKnownRace(i32 race) { return race == 0 || GetRaceRecord(race) != nullptr; }

// The pack's first day, night and battle fields; each list has eight.
constexpr i32 kFirstTrackField = 4;
constexpr i32 kTrackFieldsPerList = 8;

}  // namespace

bool IsDaytime(u32 tick) {
  const u32 step = (tick >> 6) & 0xFF;
  return step >= 64 && step <= 202;
}

CMusicPlayer::~CMusicPlayer() {
  // Leaving the game: the track fades out and the stream closes when it stops.
  musicStream->ReleaseMusicStreamOnStop();
  musicStream->SetMusicRepeat(0);
  musicStream->FadeOutMusic();
}

void CMusicPlayer::ResetTrackState() {
  currentList = kNoList;
  alarm = 0;
  alarmTick = 0xFFFFFFFF;
  lastList = kNoList;
  lastIndex = -1;
  checkCountdown = -1;
  for (i32& position : positions) position = -1;
  battleRepeats = 0;
}

void CMusicPlayer::LoadTracks() {
  for (CNarrowStringArray& list : tracks) list.RemoveAll();
  const CRecordEntry* pack = race != 0 ? MusicPackOf(race) : nullptr;
  if (!pack) return;
  for (i32 list = 0; list < 3; ++list) {
    for (i32 k = 0; k < kTrackFieldsPerList; ++k) {
      const char* pattern = pack->GetString(kFirstTrackField + list * kTrackFieldsPerList + k);
      if (pattern) AddMusicMatches(tracks[list], pattern);
    }
  }
}

void CMusicPlayer::SetRace(i32 raceId) {
  musicStream->SetMusicRepeat(0);
  if (raceId == race) return;
  race = raceId;
  LoadTracks();
  ResetTrackState();
}

void CMusicPlayer::SetTracks(i32 list, const CNarrowStringArray& names) {
  if (list < kDayList || list > kBattleList) return;
  CNarrowStringArray& target = tracks[list - 1];
  target.RemoveAll();
  for (const CNarrowString& name : names) target.Add(name);
}

void CMusicPlayer::PlayFromList(i32 list) {
  if (list < kDayList || list > kBattleList) return;
  const CNarrowStringArray& names = tracks[list - 1];
  if (names.IsEmpty()) return;
  const i32 previousList = lastList, previousRepeats = battleRepeats;
  lastList = list;
  battleRepeats = list == kBattleList ? 1 : 0;
  i32& position = positions[list - 1];
  const i32 previousPosition = position;
  position = (position + 1) % names.GetSize();
  const CNarrowString& name = names[position];
  if (name.IsEmpty()) return;
  // A game can start before the sound engine does: a track the stream refuses is asked for
  // again at the next update rather than a check later, its list where it was.
  if (!musicStream->PlayMusicStream(name.Text(), 0, 0, 0)) {
    lastList = previousList;
    battleRepeats = previousRepeats;
    position = previousPosition;
    checkCountdown = 0;
    return;
  }
  lastIndex = position;
  currentList = list;
}

void CMusicPlayer::Update(u32 tick, u32 tickRate) {
  if (!IsMusicEnabled()) {
    if (musicStream->IsMusicPlaying() && !musicStream->IsMusicFading()) {
      musicStream->ReleaseMusicStreamOnStop();
      musicStream->FadeOutMusic();
    }
    return;
  }
  if (soundTrackContext == 1) return;  // a movie has the stream
  if (checkCountdown > 0) {
    --checkCountdown;
    return;
  }
  checkCountdown = kCheckInterval;
  if (!musicStream->IsMusicPlaying()) currentList = kNoList;
  if (alarm == 1 && currentList != kBattleList) PlayFromList(kBattleList);
  alarm = 0;
  if (currentList != kNoList) return;
  const u32 seconds = tickRate ? (tick - alarmTick) / tickRate : 0;
  if (alarmTick != 0xFFFFFFFF && seconds >= 1 && seconds < 20)
    PlayFromList(kBattleList);
  else
    PlayFromList(IsDaytime(tick) ? kDayList : kNightList);
}

void CMusicPlayer::OnMusicEnabled(bool on) {
  if (on) {
    checkCountdown = 0;
  } else {
    musicStream->FadeOutMusic();
  }
  currentList = kNoList;
}

bool CMusicPlayer::Load(CStream& stream) {
  if (!CFlagObject::Load(stream)) return false;
  ForEachSavedField(*this, [&](auto& field) {
    u32 value = 0;
    stream.ReadU32(value);
    field = decltype(+field)(value);
  });
  // A race the table does not know has no music to play.
  if (!IsKnownRace(race)) race = 0;
  musicStream->SetMusicRepeat(0);
  currentList = kNoList;
  LoadTracks();
  return true;
}

bool CMusicPlayer::Save(CStream& stream) {
  CFlagObject::Save(stream);
  ForEachSavedField(*this, [&](auto& field) { stream.WriteU32(u32(field)); });
  return stream.IsGood();
}
