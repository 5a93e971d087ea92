// The talk events' timers and texts in the player's stream.
#include "players/player_talk_events.h"

#include "core/stream.h"

namespace {

// Event texts are short; a longer count is damage.
constexpr u32 kMaxDescriptionLength = 4096;

template <class Visit>
void ForEachTimer(CPlayerTalkEvents& events, Visit&& visit) {
  for (i32& timer : events.unitVoiceTimers) visit(timer);
  for (i32& timer : events.buildingVoiceTimers) visit(timer);
  for (i32& timer : events.eventTimers) visit(timer);
}

}  // namespace

CPlayerTalkEvents::CPlayerTalkEvents() {
  ForEachTimer(*this, [](i32& timer) { timer = kTalkTimerStart; });
}

bool CPlayerTalkEvents::Load(CStream& stream) {
  ForEachTimer(*this, [&](i32& timer) { stream.ReadI32(timer); });
  for (CWideString& text : descriptions) stream.ReadString(text, kMaxDescriptionLength);
  return stream.IsGood();
}

bool CPlayerTalkEvents::Save(CStream& stream) {
  ForEachTimer(*this, [&](i32& timer) { stream.WriteI32(timer); });
  for (const CWideString& text : descriptions) WriteWideString(stream, text);
  return stream.IsGood();
}
