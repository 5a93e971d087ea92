// The slot sets the host's player choices send, and the moves that take humans out of slots
// the chosen map does not offer. Each answers the messages in the order they go out; the table
// itself moves only when the host's messages come back.
#pragma once

#include "net_setup/room_slots.h"
#include "platform/types.h"

class CNetSession;

struct CSlotSetList {
  CSlotSetMessage messages[kRoomSlotTotal];
  u32 count = 0;
  void Add(const CSlotSetMessage& message) {
    if (count < kRoomSlotTotal) messages[count++] = message;
  }
};

inline constexpr u32 kChoiceOpen = 0;
inline constexpr u32 kChoiceClosed = 1;
inline constexpr u32 kChoiceHost = 2;
inline constexpr u32 kFirstComputerChoice = 3;

// The host choosing row `row` of slot `slot`'s player choice: open, closed, the host itself,
// or from row 3 on a computer player. Nothing for a slot past the table, or when the host
// would take a human's slot and no open slot is left for that human.
CSlotSetList HostChoiceSlotSets(const CRoomSlotTable& table, u32 slot, u32 row, const CNetSession& net);

// The host arriving in its own room takes the first open slot.
CSlotSetList HostArrivalSlotSets(const CRoomSlotTable& table, const CNetSession& net);

// A player leaving: on every peer its ready bit goes; the host (no game running) answers the
// slot set that opens its slot.
CSlotSetList PlayerLeftSlotSets(CRoomSlotTable& table, i32 sessionSlot, bool hosting);

// Humans in slots from roomSlotCount on, each to the next open slot the map offers; no two are
// sent to the same slot.
CSlotSetList MovesIntoOfferedSlots(const CRoomSlotTable& table, const CNetSession& net);
