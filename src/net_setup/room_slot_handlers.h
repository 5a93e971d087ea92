// The room's slot-set and ready messages as a peer receives them. Only the host's messages
// change the table; the host passes a joiner's request on to all only when it concerns the
// joiner itself. Slot numbers, states, races and peer ids are checked before anything moves.
#pragma once

#include "net/net_results.h"
#include "net_setup/room_slots.h"
#include "platform/types.h"

class CNetSession;

// What a handler did with a message: its outcome, and whether this peer (the host) passes the
// message unchanged to all players.
struct CRoomHandling {
  CNetResult result = CNetResult::kOk;
  bool relay = false;
};

// The present session player of a peer id, or -1; never enters the id.
i32 PresentSlotOfPlayer(CNetSession& net, u32 playerId);

// The sender is the session player slot the message came from.
CRoomHandling HandleSlotSetMessage(CRoomSlotTable& table, IRoomView& view, CNetSession& net, u32 sender,
                                   const u8* message, u32 size);
CRoomHandling HandleReadyMessage(CRoomSlotTable& table, IRoomView& view, CNetSession& net, u32 sender,
                                 const u8* message, u32 size);
