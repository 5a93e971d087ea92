// The game start message the host sends each joining human: the start seed and the final slot
// table. A joiner takes it from the host alone, and only when every slot in it is one this
// peer can hold: a human it does not know refuses the whole start.
#pragma once

#include "net/net_results.h"
#include "net_setup/room_slots.h"
#include "platform/types.h"

class CNetSession;

inline constexpr u32 kRoomGameStart = 3;
inline constexpr u32 kGameStartMessageSize = 188;
// Entries the message carries per field; those past the eight slots are sent as zero.
inline constexpr u32 kGameStartEntries = 15;

struct CGameStartMessage {
  u32 seed = 0;
  u32 state[kRoomSlotTotal] = {};
  u32 player[kRoomSlotTotal] = {};  // the peer id for humans, the slot's player field otherwise
  u32 race[kRoomSlotTotal] = {};
};

// The host's message for its table: humans by their peer ids.
CGameStartMessage GameStartFromTable(const CRoomSlotTable& table, u32 seed, const CNetSession& net);

void WriteGameStart(const CGameStartMessage& message, u8 (&out)[kGameStartMessageSize]);
CNetResult ReadGameStart(const u8* data, u32 size, CGameStartMessage& out);

// A received start: checked whole (size, the host as sender, states, races, every human a
// present player), then copied into the table; answers the seed through seed.
CNetResult TakeGameStart(CRoomSlotTable& table, CNetSession& net, u32 sender, const u8* data, u32 size,
                         u32& seed);
