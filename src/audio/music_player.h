// CMusicPlayer in its least form: the in-game interface's music keeps the race it was given
// and the attack alarm until the music stream and its tracks arrive. Its stream form is the
// full player's: the flag word, then ten u32 (race, last index, last list, day, night and
// battle positions, battle repeats, alarm, alarm tick, check countdown).
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

class CMusicPlayer : public CFlagObject {
 public:
  u32 GetClassId() const override { return 0; }
  // A saved player whose state differs from a fresh one's is refused (state 2): no track
  // list exists to give the positions a meaning.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // Nothing when the race is the current one; otherwise the race and a fresh track state.
  void SetRace(i32 raceId);
  // The attack notice: the alarm with the game tick it came at.
  void RaiseAlarm(u32 tick) {
    alarm = 1;
    alarmTick = i32(tick);
  }

  i32 race = 0;
  i32 lastIndex = -1;
  i32 lastList = 0;
  i32 positions[3] = {-1, -1, -1};  // day, night, battle
  i32 battleRepeats = 0;
  i32 alarm = 0;
  i32 alarmTick = -1;
  i32 checkCountdown = -1;
};
