// The talk events' timers, delay tables and texts, and their stream form.
#include "players/player_talk_events.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/stream.h"
#include "core/transfer.h"
#include "core/translation.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"

namespace {

// Event texts are short; a longer count is damage.
constexpr u32 kMaxDescriptionLength = 4096;
constexpr i32 kDelayFields = 3;

// The position in this list is the event's number, which also indexes the timers, the delay
// entries and the descriptions. UnitReady stands at 3 and must stay equal to kTalkUnitReady.
constexpr const char* kEventNames[kTalkEvents] = {
    "BuildingUnderAttack", "LowMaterials",      "BuildingComplete",        "UnitReady",
    "BuildingDestroyed",   "UnitLost",          "HumanSquadLost",          "ArtefactLocated",
    "ArtefactRecovered",   "Bomb1Ready",        "Bomb1Detected",           "Bomb2Ready",
    "Bomb2Detected",       "Bomb3Ready",        "Bomb3Detected",           "Bomb4Ready",
    "Bomb4Detected",       "ProductionPointCaptured", "ProductionPointLost"};

// The visiting order is also the stream order: 6 unit voice timers, 6 building voice timers, 19
// event timers. Changing it makes existing saves load into the wrong timers.
template <class Visit>
void ForEachTimer(CPlayerTalkEvents& events, Visit&& visit) {
  for (i32& timer : events.unitVoiceTimers) visit(timer);
  for (i32& timer : events.buildingVoiceTimers) visit(timer);
  for (i32& timer : events.eventTimers) visit(timer);
}

void TransferTalkEvents(CTransfer& t, CPlayerTalkEvents& events) {
  ForEachTimer(events, [&](i32& timer) { t.U32(timer); });
  for (CWideString& text : events.descriptions) t.WideString(text, kMaxDescriptionLength);
}

// The table of the record the race names at index; absent when the record is missing or short.
template <i32 N>
void TakeDelayTable(const CRecordEntry* raceRecord, i32 index, CTalkDelayTable<N>& table) {
  // Cleared before the checks, so a race without a usable record leaves nothing of the previous
  // race's delays behind.
  table = {};
  if (!raceRecord || index >= raceRecord->GetFieldCount()) return;
  const CRecordEntry* record = GetRecordEntry(i32(raceRecord->GetValue(index)));
  // All entries must be there or none is taken: 18 fields for the six voice kinds, 57 for the 19
  // events. Entry 2 is read from fields 6, 7 and 8.
  if (!record || record->GetFieldCount() < N * kDelayFields) return;
  table.present = true;
  for (i32 i = 0; i < N; ++i) {
    table.entries[i].interval = i32(record->GetValue(i * kDelayFields));
    table.entries[i].signKind = i32(record->GetValue(i * kDelayFields + 1));
    table.entries[i].signTime = i32(record->GetValue(i * kDelayFields + 2));
  }
}

bool IsBuilding(const CObjectBase* object) {
  return object && IsOfClass(object->GetClassId(), kClassBuilding);
}

// Tests and records in one step, so it must be called just once per report. An index out of range
// is refused even when there is no table.
template <i32 N>
bool MayPass(i32 (&timers)[N], const CTalkDelayTable<N>& delays, i32 index, i32 now, i32 tickRate) {
  if (index < 0 || index >= N) return false;
  if (delays.present) {
    // Whole seconds, rounded down. With the last report at tick 1000, 20 ticks a second and an
    // interval of 5, tick 1099 gives 4 and is refused, while 1100 gives 5 and passes. The 64-bit
    // difference cannot overflow, and a rate of zero counts as 1.
    const i64 elapsed = (i64(now) - timers[index]) / std::max(tickRate, 1);
    if (elapsed < delays.entries[index].interval) return false;
  }
  // Written on a pass alone, so refused attempts do not lengthen the wait.
  timers[index] = now;
  return true;
}

template <i32 N>
bool SignOf(const CTalkDelayTable<N>& delays, i32 index, i32 tickRate, i32& signKind, i32& signTime) {
  // Set before the tests because callers may ignore the result and read the outputs, as the
  // player's EventSign does.
  signKind = -1, signTime = 0;
  if (!delays.present || index < 0 || index >= N) return false;
  signKind = delays.entries[index].signKind;
  // 5 seconds at 20 ticks a second become 100 ticks. Zero and negative times are passed on
  // unscaled.
  const i64 seconds = delays.entries[index].signTime;
  // Seconds from a record times the rate can pass 32 bits.
  const i64 time = seconds > 0 ? seconds * i64(tickRate) : seconds;
  signTime = i32(std::clamp<i64>(time, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
  return signKind >= 0;
}

}  // namespace

const char* TalkEventName(i32 event) {
  return event >= 0 && event < kTalkEvents ? kEventNames[event] : "";
}

// An event whose key has no translation keeps an empty text.
CPlayerTalkEvents::CPlayerTalkEvents() {
  ForEachTimer(*this, [](i32& timer) { timer = kTalkTimerStart; });
  for (i32 event = 0; event < kTalkEvents; ++event) {
    const std::string key = std::string("translateTalkDescription") + kEventNames[event];
    if (HasTranslation(key.c_str())) descriptions[event] = Translate(key.c_str());
  }
}

// The timers are left alone, so reports made before the change still count against the new
// intervals.
void CPlayerTalkEvents::SetRace(i32 newRace) {
  race = newRace;
  const CRecordEntry* raceRecord = GetRaceRecord(newRace);
  TakeDelayTable(raceRecord, kValueRaceUnitVoiceDelays, unitVoiceDelays);
  TakeDelayTable(raceRecord, kValueRaceBuildingVoiceDelays, buildingVoiceDelays);
  TakeDelayTable(raceRecord, kValueRaceEventDelays, eventDelays);
}

// One timer serves all objects of a sort: a unit speaking with kind 2 holds back that kind for
// every other unit of the player, but not for buildings. A null object counts as a unit.
bool CPlayerTalkEvents::MayPlayObjectVoice(const CObjectBase* object, i32 kind, i32 now, i32 tickRate) {
  return IsBuilding(object) ? MayPass(buildingVoiceTimers, buildingVoiceDelays, kind, now, tickRate)
                            : MayPass(unitVoiceTimers, unitVoiceDelays, kind, now, tickRate);
}

bool CPlayerTalkEvents::MayPlayEvent(i32 event, i32 now, i32 tickRate) {
  return MayPass(eventTimers, eventDelays, event, now, tickRate);
}

bool CPlayerTalkEvents::GetObjectVoiceSign(const CObjectBase* object, i32 kind, i32 tickRate,
                                           i32& signKind, i32& signTime) const {
  return IsBuilding(object) ? SignOf(buildingVoiceDelays, kind, tickRate, signKind, signTime)
                            : SignOf(unitVoiceDelays, kind, tickRate, signKind, signTime);
}

bool CPlayerTalkEvents::GetEventSign(i32 event, i32 tickRate, i32& signKind, i32& signTime) const {
  return SignOf(eventDelays, event, tickRate, signKind, signTime);
}

// The stream's texts replace those the constructor translated. The race and its delay tables are
// not in the stream, so SetRace has to supply them.
bool CPlayerTalkEvents::Load(CStream& stream) {
  ReadForm(stream, *this, TransferTalkEvents);
  return stream.IsGood();
}

bool CPlayerTalkEvents::Save(CStream& stream) {
  WriteForm(stream, *this, TransferTalkEvents);
  return stream.IsGood();
}
