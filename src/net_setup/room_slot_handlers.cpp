/*
 * Decides what a received slot-set or ready message may do: change this peer's table, be relayed
 * by the host, or be refused with a reason. Both handlers first check the form, then the sender,
 * and then whether the sender is the host. A host's message is applied here; a joiner's leaves the
 * table alone and is at most marked for relay, so it takes effect when it comes back from the
 * host.
 */
#include "net_setup/room_slot_handlers.h"

#include "net/net_receive.h"
#include "net/net_session.h"

namespace {

CRoomHandling Refused(CNetResult reason) { return {reason, false}; }

// The peer id of a present sender, or 0.
u32 SenderId(const CNetSession& net, u32 sender) {
  // The bound is tested before the table is indexed; 0 serves as "no sender" for an out-of-range
  // or absent player.
  if (sender >= kNetMaxPlayers) return 0;
  const CNetPlayerEntry& entry = net.netPlayerTable[sender];
  return (entry.state & kNetPlayerPresent) ? entry.id : 0;
}

}  // namespace

i32 PresentSlotOfPlayer(CNetSession& net, u32 playerId) {
  const i32 slot = SlotOfPlayer(playerId, net);
  if (slot < 0 || !(net.netPlayerTable[slot].state & kNetPlayerPresent)) return -1;
  return slot;
}

CRoomHandling HandleSlotSetMessage(CRoomSlotTable& table, IRoomView& view, CNetSession& net, u32 sender,
                                   const u8* message, u32 size) {
  CSlotSetMessage m;
  if (const CNetResult r = ReadSlotSet(message, size, m); r != CNetResult::kOk) return Refused(r);
  const u32 senderId = SenderId(net, sender);
  if (!senderId) return Refused(CNetResult::kUnknownSender);
  // These values come from the wire and must be in range before Apply gets them; the race limit is
  // the table's own row count.
  if (m.slot >= kRoomSlotTotal || m.state > SLOT_HUMAN || m.race >= table.raceRows)
    return Refused(CNetResult::kBadRange);
  // Stays -1 for states other than human, where the player field is not a peer id to look up.
  i32 human = -1;
  if (m.state == SLOT_HUMAN) {
    human = PresentSlotOfPlayer(net, m.player);
    if (human < 0) return Refused(CNetResult::kUnknownPlayer);
  }
  if (senderId == net.netHostPlayerId) {
    table.Apply(m, human, view);
    // The default result is success without relay.
    return {};
  }
  // A joiner's request: only the host passes it on, and only for the joiner itself.
  if (!net.HasFlags(NET_HOSTING)) return Refused(CNetResult::kNotFromHost);
  // A joiner may only ask for a human slot for its own id, so it can neither open or close slots
  // nor move someone else.
  if (m.state != SLOT_HUMAN || m.player != senderId) return Refused(CNetResult::kNotOwnSlot);
  return {CNetResult::kOk, true};
}

CRoomHandling HandleReadyMessage(CRoomSlotTable& table, IRoomView& view, CNetSession& net, u32 sender,
                                 const u8* message, u32 size) {
  CReadyMessage m;
  if (const CNetResult r = ReadReady(message, size, m); r != CNetResult::kOk) return Refused(r);
  const u32 senderId = SenderId(net, sender);
  if (!senderId) return Refused(CNetResult::kUnknownSender);
  if (senderId != net.netHostPlayerId) {
    if (!net.HasFlags(NET_HOSTING)) return Refused(CNetResult::kNotFromHost);
    // A joiner may report readiness only for itself.
    if (m.playerId != senderId) return Refused(CNetResult::kForgedSender);
    return {CNetResult::kOk, true};
  }
  const i32 player = PresentSlotOfPlayer(net, m.playerId);
  if (player < 0) return Refused(CNetResult::kUnknownPlayer);
  // A ready state for a player who holds no slot changes nothing.
  const i32 slot = table.SlotOfHuman(player);
  if (slot < 0) return {};
  // Room slot 2, for example, has the bit 4, whatever session slot its player holds.
  const u32 bit = 1u << u32(slot);
  if (m.ready) table.readyMask |= bit;
  else table.readyMask &= ~bit;
  table.Show(u32(slot), view);
  return {};
}
