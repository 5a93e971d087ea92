// The talk events' timers and texts in the player's stream.
#include "players/player_talk_events.h"

#include "core/stream.h"
#include "core/transfer.h"

namespace {

// Event texts are short; a longer count is damage.
constexpr u32 kMaxDescriptionLength = 4096;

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

}  // namespace

CPlayerTalkEvents::CPlayerTalkEvents() {
  ForEachTimer(*this, [](i32& timer) { timer = kTalkTimerStart; });
}

bool CPlayerTalkEvents::Load(CStream& stream) {
  ReadForm(stream, *this, TransferTalkEvents);
  return stream.IsGood();
}

bool CPlayerTalkEvents::Save(CStream& stream) {
  WriteForm(stream, *this, TransferTalkEvents);
  return stream.IsGood();
}
