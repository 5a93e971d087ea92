// The player's talk events and its objects' voices: routing to the player a local user hears,
// the intervals, the three seconds between reports with the queue of deferred ones, the map
// sign, the message and the sound.
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "objects/generic.h"
#include "objects/object_services.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_interface.h"

namespace {

constexpr i32 kTalkSecondsApart = 3;
// Stored in the z of a queued event that came without a place. PlayQueuedTalkEvents then speaks it
// without touching the map or the alert position.
constexpr u16 kNoPosition = 0xFFFF;

i32 Now() { return i32(CurrentGameTick()); }
i32 Rate() { return i32(playerSession->TickRate()); }

const CMissionScriptHost* HostOf(const CPlayer& player) {
  return player.world ? player.world->missionHost : nullptr;
}

bool BuildingSoundsOn(const CPlayer& player) {
  const CMissionScriptHost* host = HostOf(player);
  return !host || host->BuildingSoundsOn();
}

bool UnitSoundsOn(const CPlayer& player) {
  const CMissionScriptHost* host = HostOf(player);
  return !host || host->UnitSoundsOn();
}

bool HasPosition(const CMapPos& at) { return at.z != kNoPosition; }

}  // namespace

// A null result makes PlayTalkEvent and PlayTalkEventAt drop the event before a timer moves, so an
// unheard event uses up no interval.
CPlayer* CPlayer::TalkListener() {
  CPlayer* holder = InterfaceHolder();
  // Another world player's interface hears only while building sounds are on.
  return holder == this || (holder && BuildingSoundsOn(*this)) ? holder : nullptr;
}

bool CPlayer::MaySpeak(i32 event) const {
  return talkSoundPack && !(event == kTalkUnitReady && playerSession->NoProductionSpeech()) &&
         BuildingSoundsOn(*this);
}

// Queues the event when the last report is under three seconds old, and returns false when the
// caller should go on and report now. An event that is not deferrable breaks into the quiet time.
// With lastTalkTick 1000 and 20 ticks a second the quiet time ends at 1060; at tick 1030 the event
// is queued with delay 30.
bool CPlayer::DeferTalkEvent(i32 event, const CMapPos& at, i32 deferrable) {
  const i64 quietUntil = i64(lastTalkTick) + i64(kTalkSecondsApart) * Rate();
  const i32 now = Now();
  if (!deferrable || quietUntil <= now) return false;
  CQueuedTalkEvent& queued = queuedTalkEvents.AddNew();
  queued.eventIndex = u32(event);
  queued.position = at;
  queued.delay = i32(quietUntil - now);
  return true;
}

void CPlayer::MarkTalkPosition(const CTalkSign& sign, const CMapPos& at) {
  if (globalPlayer) globalPlayer->RecordAlertPosition(at);
  if (sign.kind >= 0 && world) world->AddWorldMapSign(at.CellX(), at.CellY(), at.Layer(), sign.kind, sign.time);
}

// The event indexes descriptions unchecked, so callers must have bounded it.
void CPlayer::SpeakTalkEvent(i32 event) {
  if (gameInterface) gameInterface->ShowPlayerMessage(talkEvents.descriptions[event]);
  playerSounds->PlayBuildingSound(talkSoundPack.Get(), event);
}

CTalkSign CPlayer::EventSign(i32 event) const {
  CTalkSign sign;
  talkEvents.GetEventSign(event, Rate(), sign.kind, sign.time);
  return sign;
}

// The range is checked here, ahead of the listener. From there on the listener's timers, queue and
// sound pack count, not those of the player the event happened to.
void CPlayer::PlayTalkEvent(i32 event, i32 deferrable) {
  if (event < 0 || event >= kTalkEvents) return;
  if (CPlayer* listener = TalkListener()) listener->HearTalkEvent(event, deferrable);
}

void CPlayer::PlayTalkEventAt(i32 event, const CMapPos& at, i32 deferrable) {
  if (event < 0 || event >= kTalkEvents) return;
  if (CPlayer* listener = TalkListener()) listener->HearTalkEventAt(event, at, deferrable);
}

// MayPlayEvent records the tick when it passes, so a deferred event has already used its interval
// and is not tested for it again when the queue plays it.
void CPlayer::HearTalkEvent(i32 event, i32 deferrable) {
  if (!talkEvents.MayPlayEvent(event, Now(), Rate())) return;
  if (DeferTalkEvent(event, CMapPos{0, 0, kNoPosition}, deferrable)) return;
  lastTalkTick = u32(Now());
  if (MaySpeak(event)) SpeakTalkEvent(event);
}

void CPlayer::HearTalkEventAt(i32 event, const CMapPos& at, i32 deferrable) {
  if (!talkEvents.MayPlayEvent(event, Now(), Rate())) return;
  if (DeferTalkEvent(event, at, deferrable)) return;
  if (!MaySpeak(event)) return;
  lastTalkTick = u32(Now());
  MarkTalkPosition(EventSign(event), at);
  SpeakTalkEvent(event);
}

// Each call takes one tick off every waiting entry. An entry queued with delay 30 is counted down
// by 30 calls and handled by the 31st.
void CPlayer::PlayQueuedTalkEvents() {
  for (i32 i = 0; i < queuedTalkEvents.GetSize();) {
    CQueuedTalkEvent& queued = queuedTalkEvents[i];
    if (queued.delay > 0) {
      --queued.delay;
      ++i;
      continue;
    }
    // Copied because the reference points into the array that RemoveAt changes. The index stays
    // put afterwards, as the next entry has moved into this slot.
    const CQueuedTalkEvent spoken = queued;
    queuedTalkEvents.RemoveAt(i);
    const i32 event = i32(spoken.eventIndex);
    if (event >= kTalkEvents || !MaySpeak(event)) continue;
    if (HasPosition(spoken.position)) MarkTalkPosition(EventSign(event), spoken.position);
    SpeakTalkEvent(event);
  }
}

// The entry and pack tests come first because MayPlayObjectVoice records the tick on a pass: an
// object without a voice must not hold back the others. Unit sounds are asked last, so a muted
// voice still starts its interval.
bool CPlayer::MayVoice(CGeneric* object, CRefCounted* pack, i32 entry) {
  return entry != -1 && pack && talkEvents.MayPlayObjectVoice(object, entry, Now(), Rate()) &&
         UnitSoundsOn(*this);
}

void CPlayer::PlayObjectVoice(CGeneric* object, CRefCounted* pack, i32 entry, i32 soundArg) {
  if (MayVoice(object, pack, entry)) playerSounds->PlayUnitSound(nullptr, pack, entry, soundArg);
}

void CPlayer::PlayObjectVoiceAt(CGeneric* object, CRefCounted* pack, i32 entry, const CMapPos& at,
                                i32 soundArg) {
  if (!MayVoice(object, pack, entry)) return;
  // The sign keeps a negative kind when the race gives none. MarkTalkPosition then records the
  // alert position but puts nothing on the map.
  CTalkSign sign;
  talkEvents.GetObjectVoiceSign(object, entry, Rate(), sign.kind, sign.time);
  MarkTalkPosition(sign, at);
  playerSounds->PlayUnitSound(nullptr, pack, entry, soundArg);
}
