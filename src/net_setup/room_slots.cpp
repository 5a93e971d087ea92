/*
 * Applies the host's slot sets to the room's slot table and shows the result. Apply is the only
 * method here that changes the table: it writes a slot's state, race and holder, frees the slot a
 * moved human held, and ends in Show, which reaches the screen through the view. The two searches
 * walk the slots in table order, so the lowest index wins.
 */
#include "net_setup/room_slots.h"

// Zero selectable races still give one row; three give 1 + 2 * 3 = 7.
u32 RaceRowCount(u32 selectableRaces) {
  if (selectableRaces <= 1) return 1;
  if (selectableRaces == 2) return 3;
  return 1 + 2 * selectableRaces;
}

i32 CRoomSlotTable::SlotOfHuman(i32 sessionSlot) const {
  for (u32 i = 0; i < kRoomSlotTotal; ++i)
    if (roomSlots[i].state == SLOT_HUMAN && roomSlots[i].player == sessionSlot) return i32(i);
  return -1;
}

i32 CRoomSlotTable::FirstOpenSlot() const {
  for (u32 i = 0; i < kRoomSlotTotal; ++i)
    if (roomSlots[i].state == SLOT_OPEN) return i32(i);
  return -1;
}

void CRoomSlotTable::Show(u32 index, IRoomView& view) const {
  if (index >= kRoomSlotTotal) return;
  view.ShowSlot(index);
  if (index >= roomSlotCount) view.DisableSlot(index);
}

void CRoomSlotTable::Apply(const CSlotSetMessage& message, i32 sessionSlot, IRoomView& view) {
  if (message.slot >= kRoomSlotTotal) return;
  const u32 index = message.slot;
  CRoomSlot& slot = roomSlots[index];
  bool changed = slot.state != message.state;
  if (changed) {
    slot.state = message.state;
    slot.race = message.race;
  } else if (slot.race != message.race) {
    slot.race = message.race;
    changed = true;
  }
  if (message.state == SLOT_COMPUTER) {
    slot.player = i32(message.player);
  } else if (slot.state == SLOT_HUMAN) {
    if (!changed && slot.player == sessionSlot) return;
    changed = true;
    const i32 held = SlotOfHuman(sessionSlot);
    if (held >= 0) {
      if (u32(held) != index) {
        roomSlots[held].state = SLOT_OPEN;
        roomSlots[held].player = -1;
        Show(u32(held), view);
      }
      // A ready human going from slot 2 to slot 5 has heldBit 0x04 and ownBit 0x20: both are
      // cleared, then 0x20 is set. Clearing ownBit too drops a bit left by the target's last
      // human. When only the race changed, both bits are the same and readiness survives.
      const u32 heldBit = 1u << u32(held);
      const u32 ownBit = 1u << index;
      const bool wasReady = (readyMask & heldBit) != 0;
      readyMask &= ~(heldBit | ownBit);
      if (wasReady) readyMask |= ownBit;
    } else {
      // A human new to the table is not ready, whatever bit the slot's last human left.
      readyMask &= ~(1u << index);
    }
    slot.player = sessionSlot;
  } else if (!changed) {
    return;
  }
  Show(index, view);
}
