// CPlayerTalkEvents: when a player may report an event or let one of its objects speak. It
// keeps the tick of the last report of each event and voice kind, the race's delay tables and
// the events' texts in the language the game was started in.
// Invariants: timers start at kTalkTimerStart so the first report of every kind passes; the
// delay tables are copies taken from the race at Init and at load, never saved; a table the
// race lacks lets every report pass and shows no sign.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kTalkVoiceKinds = 6;
inline constexpr i32 kTalkEvents = 19;
// Lets the first report of every kind pass at once.
inline constexpr i32 kTalkTimerStart = -9999;
inline constexpr i32 kTalkUnitReady = 3;

// One entry of a race's delay table: seconds between two reports, the map sign's kind
// (negative: none) and the seconds it stays.
struct CTalkDelay {
  i32 interval = 0;
  i32 signKind = -1;
  i32 signTime = 0;
};

template <i32 N>
struct CTalkDelayTable {
  bool present = false;
  CTalkDelay entries[N] = {};
};

class CPlayerTalkEvents : public CSerializable {
 public:
  // The texts are translated now: a saved game keeps them.
  CPlayerTalkEvents();
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Takes the race's three delay tables (unit voices, building voices, events).
  void SetRace(i32 newRace);

  // Whether a voice of kind 0..5 (of a building or any other object) or an event may be
  // reported at tick now with tickRate ticks a second; a pass records now.
  bool MayPlayObjectVoice(const CObjectBase* object, i32 kind, i32 now, i32 tickRate);
  bool MayPlayEvent(i32 event, i32 now, i32 tickRate);
  // The map sign to show with the report: false when there is none. signTime in ticks.
  bool GetObjectVoiceSign(const CObjectBase* object, i32 kind, i32 tickRate, i32& signKind,
                          i32& signTime) const;
  bool GetEventSign(i32 event, i32 tickRate, i32& signKind, i32& signTime) const;

  i32 unitVoiceTimers[kTalkVoiceKinds] = {};
  i32 buildingVoiceTimers[kTalkVoiceKinds] = {};
  i32 eventTimers[kTalkEvents] = {};
  CWideString descriptions[kTalkEvents];
  i32 race = -1;  // not saved
  CTalkDelayTable<kTalkVoiceKinds> unitVoiceDelays;      // not saved
  CTalkDelayTable<kTalkVoiceKinds> buildingVoiceDelays;  // not saved
  CTalkDelayTable<kTalkEvents> eventDelays;              // not saved
};

// The names of the events, in event order.
const char* TalkEventName(i32 event);
