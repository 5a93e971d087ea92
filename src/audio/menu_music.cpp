// Menu and end-of-mission music: one random match of the pack's pattern, repeating.
#include "audio/menu_music.h"

#include "audio/music_requests.h"
#include "audio/music_tracks.h"
#include "audio/sound_system.h"
#include "core/random.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/session_state.h"

namespace {

constexpr i32 kSharedMenuField = 0;
constexpr i32 kRaceMenuField = 1;
constexpr i32 kMissionWonField = 2;
constexpr i32 kMissionLostField = 3;

i32 menuRace = -1;
i32 menuMusicAllowed = 1;

// The pack of the first race that has a record.
const CRecordEntry* FirstRacePack() {
  for (i32 race = 0; race < GetRaceTableSize(); ++race)
    if (GetRaceRecord(race)) return MusicPackOf(race);
  return nullptr;
}

// Starts one of the pattern's matches at random, as front-end music.
void PlayFromPattern(const CRecordEntry* pack, i32 field) {
  const char* pattern = pack ? pack->GetString(field) : nullptr;
  if (!pattern) return;
  CNarrowStringArray matches;
  AddMusicMatches(matches, pattern);
  if (matches.IsEmpty()) return;
  // The sound thread's own generator: menu music never draws from the game's bank.
  const i32 pick = i32(CrtRand() % u32(matches.GetSize()));
  musicStream->PlayMusicStream(matches[pick].Text(), 0, 0, 1);
}

}  // namespace

void PlayMenuMusic(i32 race) {
  if (!menuMusicAllowed || !IsMusicEnabled()) return;
  if (musicStream->IsMusicPlaying() && !musicStream->IsMusicFading() &&
      musicStream->GetMusicRepeat() && race == menuRace)
    return;
  const bool known = GetRaceRecord(race) != nullptr;
  menuRace = known ? race : 0;
  musicStream->SetMusicRepeat(1);
  PlayFromPattern(known ? MusicPackOf(race) : FirstRacePack(),
                  known ? kRaceMenuField : kSharedMenuField);
}

void SetMenuMusicAllowed(i32 on) {
  menuMusicAllowed = on;
  if (!on) {
    musicStream->ReleaseMusicStreamOnStop();
    musicStream->SetMusicRepeat(0);
    musicStream->FadeOutMusic();
  } else if (sessionState->GameMode() == kGameModeFrontEnd) {
    PlayMenuMusic(0);
  }
}

void PlayMissionEndMusic(i32 race, i32 result) {
  if (!IsMusicEnabled()) return;
  const bool known = GetRaceRecord(race) != nullptr;
  if (known) menuRace = -1;
  musicStream->SetMusicRepeat(1);
  PlayFromPattern(known ? MusicPackOf(race) : FirstRacePack(),
                  !known ? kSharedMenuField : result != 0 ? kMissionWonField : kMissionLostField);
}

i32 MenuMusicRace() { return menuRace; }

void ResetMenuMusic() {
  menuRace = -1;
  menuMusicAllowed = 1;
}
