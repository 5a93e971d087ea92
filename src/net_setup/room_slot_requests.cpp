/*
 * Works out which slot-set messages a host's choice, a new map, the host's arrival or a player's
 * departure calls for. The functions return lists for the caller to send in order and leave the
 * slots themselves as they are; only PlayerLeftSlotSets touches the table, in its ready mask.
 * Order within a list matters: a human is given the new slot before the old one is reused.
 */
#include "net_setup/room_slot_requests.h"

#include "net/net_session.h"

namespace {

// The peer id of the human a slot holds, or 0 once the human moved away.
u32 HumanId(const CRoomSlot& slot, const CNetSession& net) {
  // The player index is bounded before it is used on the session's table; 0 means there is no
  // human to move.
  if (slot.state != SLOT_HUMAN || slot.player < 0 || u32(slot.player) >= kNetMaxPlayers) return 0;
  return net.netPlayerTable[slot.player].id;
}

CSlotSetMessage Message(u32 slot, u32 race, u32 state, u32 player) { return {u8(slot), u8(race), state, player}; }

}  // namespace

CSlotSetList HostChoiceSlotSets(const CRoomSlotTable& table, u32 slot, u32 row, const CNetSession& net) {
  CSlotSetList out;
  if (slot >= kRoomSlotTotal) return out;
  const CRoomSlot& current = table.roomSlots[slot];
  const i32 open = table.FirstOpenSlot();
  const u32 human = HumanId(current, net);
  if (row == kChoiceOpen) {
    out.Add(Message(slot, current.race, SLOT_OPEN, 0));
  } else if (row == kChoiceClosed) {
    // The human moves first, so that the close does not hit a slot still in use. With no open slot
    // only the close is sent.
    if (human && open >= 0) out.Add(Message(u32(open), current.race, SLOT_HUMAN, human));
    out.Add(Message(slot, current.race, SLOT_CLOSED, 1));
  } else if (row == kChoiceHost) {
    if (current.state == SLOT_HUMAN && human) {
      // Without an open slot the human there would have nowhere to go, so the host's choice yields
      // no messages.
      if (open < 0) return out;
      out.Add(Message(u32(open), current.race, SLOT_HUMAN, human));
    } else if (current.state == SLOT_CLOSED || current.state == SLOT_COMPUTER) {
      // A closed or computer slot is opened before the host is seated in it.
      out.Add(Message(slot, 0, SLOT_OPEN, 0));
    }
    out.Add(Message(slot, current.race, SLOT_HUMAN, net.netHostPlayerId));
  } else {
    out.Add(Message(slot, current.race, SLOT_COMPUTER, row));
  }
  return out;
}

CSlotSetList MovesIntoOfferedSlots(const CRoomSlotTable& table, const CNetSession& net) {
  CSlotSetList out;
  // The table does not change while the list is built, so slots already given away are remembered
  // here. With two offered open slots and humans in 5 and 6, the first gets slot 0 and the second
  // slot 1; without the mask both would get 0.
  u32 claimed = 0;
  for (u32 i = table.roomSlotCount; i < kRoomSlotTotal; ++i) {
    const u32 human = HumanId(table.roomSlots[i], net);
    if (!human) continue;
    // When no offered slot is left, the human gets no message and stays listed where it was.
    for (u32 j = 0; j < table.roomSlotCount && j < kRoomSlotTotal; ++j) {
      if (table.roomSlots[j].state != SLOT_OPEN || (claimed & (1u << j))) continue;
      claimed |= 1u << j;
      out.Add(Message(j, table.roomSlots[i].race, SLOT_HUMAN, human));
      break;
    }
  }
  return out;
}

CSlotSetList HostArrivalSlotSets(const CRoomSlotTable& table, const CNetSession& net) {
  CSlotSetList out;
  const i32 open = table.FirstOpenSlot();
  // A full room gives an empty list.
  if (open >= 0) out.Add(Message(u32(open), 0, SLOT_HUMAN, net.netHostPlayerId));
  return out;
}

CSlotSetList PlayerLeftSlotSets(CRoomSlotTable& table, i32 sessionSlot, bool hosting) {
  CSlotSetList out;
  const i32 held = table.SlotOfHuman(sessionSlot);
  if (held < 0) return out;
  // The ready bit goes on every peer that calls this, host or not, so that the slot's next holder
  // does not start out ready. For slot 3 the bit is 8.
  table.readyMask &= ~(1u << u32(held));
  // Only the host announces the opened slot, so the message goes out once and not from each peer.
  if (hosting) out.Add(Message(u32(held), 0, SLOT_OPEN, 0xFFFFFFFF));
  return out;
}
