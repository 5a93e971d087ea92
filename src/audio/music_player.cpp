// The least music player's race and its stream form.
#include "audio/music_player.h"

#include "core/stream.h"

namespace {

// The saved fields in their stream order.
template <class Player, class Visit>
void ForEachSavedField(Player& player, Visit&& visit) {
  visit(player.race);
  visit(player.lastIndex);
  visit(player.lastList);
  for (auto& position : player.positions) visit(position);
  visit(player.battleRepeats);
  visit(player.alarm);
  visit(player.alarmTick);
  visit(player.checkCountdown);
}

}  // namespace

void CMusicPlayer::SetRace(i32 raceId) {
  if (raceId == race) return;
  const CMusicPlayer fresh;
  race = raceId;
  lastIndex = fresh.lastIndex;
  lastList = fresh.lastList;
  for (i32 i = 0; i < 3; ++i) positions[i] = fresh.positions[i];
  battleRepeats = fresh.battleRepeats;
  alarm = fresh.alarm;
  alarmTick = fresh.alarmTick;
  checkCountdown = fresh.checkCountdown;
}

bool CMusicPlayer::Load(CStream& stream) {
  if (!CFlagObject::Load(stream)) return false;
  CMusicPlayer loaded;
  ForEachSavedField(loaded, [&](i32& field) { stream.ReadI32(field); });
  // Race and alarm mean the same without tracks; a track state needs the track lists.
  const CMusicPlayer fresh;
  bool tracksFresh = loaded.lastIndex == fresh.lastIndex && loaded.lastList == fresh.lastList &&
                     loaded.battleRepeats == fresh.battleRepeats &&
                     loaded.checkCountdown == fresh.checkCountdown;
  for (i32 i = 0; i < 3; ++i) tracksFresh = tracksFresh && loaded.positions[i] == fresh.positions[i];
  if (!stream.IsGood() || !tracksFresh) {
    stream.SetState(kStreamFailed);
    return true;
  }
  race = loaded.race;
  alarm = loaded.alarm;
  alarmTick = loaded.alarmTick;
  return true;
}

bool CMusicPlayer::Save(CStream& stream) {
  CFlagObject::Save(stream);
  ForEachSavedField(*this, [&](i32& field) { stream.WriteI32(field); });
  return stream.IsGood();
}
