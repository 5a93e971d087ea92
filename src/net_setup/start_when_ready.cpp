/*
 * Watches the slot table and requests the start when the expected humans are seated and ready.
 * Fire uses room unchecked, so it relies on IsDue having returned 1 first.
 */
#include "net_setup/start_when_ready.h"

#include "net/net_session.h"
#include "net_setup/game_room.h"

u32 CStartWhenReadyTimer::IsDue() {
  if (!room || !net || humans == 0) return 0;
  const CRoomSlotTable& table = room->slots;
  const i32 host = SlotOfPlayer(net->netHostPlayerId, *net);
  u32 seated = 0;
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    const CRoomSlot& slot = table.roomSlots[i];
    if (slot.state != SLOT_HUMAN || slot.player < 0) continue;
    ++seated;
    if (slot.player != host && !(table.readyMask & (1u << i))) return 0;
  }
  // The count must match exactly: with humans at 2, a third seated human also holds the start
  // back.
  return seated == humans ? 1 : 0;
}

u32 CStartWhenReadyTimer::Fire() {
  room->startRequested = true;
  return 0;
}
