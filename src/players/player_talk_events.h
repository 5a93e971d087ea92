// CPlayerTalkEvents in the least form the player's stream needs: the timers and the event
// texts. The delay tables come from the race and are not saved.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kTalkVoiceKinds = 6;
inline constexpr i32 kTalkEvents = 19;
// Lets the first report of every kind pass at once.
inline constexpr i32 kTalkTimerStart = -9999;

class CPlayerTalkEvents : public CSerializable {
 public:
  CPlayerTalkEvents();
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Finds the race's delay tables again.
  void SetRace(i32 newRace) { race = newRace; }

  i32 unitVoiceTimers[kTalkVoiceKinds] = {};
  i32 buildingVoiceTimers[kTalkVoiceKinds] = {};
  i32 eventTimers[kTalkEvents] = {};
  CWideString descriptions[kTalkEvents];
  i32 race = -1;  // not saved
};
