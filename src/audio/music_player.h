// CMusicPlayer: the in-game interface's music. It plays the race's day, night and battle
// tracks one after another, each list going on where it left off, and turns to battle music
// after an attack warning. Its stream form is the flag word, then ten u32 (race, last index,
// last list, day, night and battle positions, battle repeats, alarm, alarm tick, check
// countdown).
#pragma once

#include "core/base_objects.h"
#include "core/string_arrays.h"
#include "platform/types.h"

class CMusicPlayer : public CFlagObject {
 public:
  enum List : i32 { kNoList = 0, kDayList = 1, kNightList = 2, kBattleList = 3 };
  // One check every kCheckInterval + 1 updates.
  static constexpr i32 kCheckInterval = 60;

  CMusicPlayer() = default;
  CMusicPlayer(const CMusicPlayer&) = delete;
  CMusicPlayer& operator=(const CMusicPlayer&) = delete;
  // Fades the track out and has the stream close when it stops.
  ~CMusicPlayer() override;

  u32 GetClassId() const override { return 0; }
  // The positions, alarm and countdown come back; nothing counts as playing, so the first
  // check starts a track. A race outside the race table loads as no race.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // Repeat goes off; for a new race the state starts afresh with the tracks of the race's
  // music pack (the race record's field 32 names it).
  void SetRace(i32 raceId);
  // The track file names of list 1, 2 or 3, in play order.
  void SetTracks(i32 list, const CNarrowStringArray& names);
  // The attack notice: the alarm with the game tick it came at.
  void RaiseAlarm(u32 tick) {
    alarm = 1;
    alarmTick = tick;
  }
  // Once per interface tick, with the game tick and the ticks per second.
  void Update(u32 tick, u32 tickRate);
  // The next track of the list; nothing for an empty list.
  void PlayFromList(i32 list);
  // The music switch turned on or off during a game.
  void OnMusicEnabled(bool on);

  i32 race = 0;
  i32 lastIndex = -1;
  i32 lastList = kNoList;
  i32 positions[3] = {-1, -1, -1};  // day, night, battle
  i32 battleRepeats = 0;
  i32 alarm = 0;
  u32 alarmTick = 0xFFFFFFFF;
  i32 checkCountdown = -1;
  CNarrowStringArray tracks[3];  // day, night, battle
  // The list whose track the player started and believes is playing.
  i32 currentList = kNoList;

 private:
  void ResetTrackState();
  void LoadTracks();
};

// The day runs in 256 phases of 64 ticks each (bits 6..13 of the game tick); phases 64 to 202
// are daylight, the rest night.
bool IsDaytime(u32 tick);
