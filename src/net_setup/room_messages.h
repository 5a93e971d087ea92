// The room's slot-set and ready messages: their wire form (little-endian, packed) and the
// checks a received one passes before the slot table sees it.
#pragma once

#include "net/net_results.h"
#include "platform/types.h"

inline constexpr u32 kRoomSlotSet = 1;
inline constexpr u32 kRoomReady = 8;

inline constexpr u32 kSlotSetMessageSize = 14;
inline constexpr u32 kReadyMessageSize = 12;

inline constexpr u32 SLOT_OPEN = 0;
inline constexpr u32 SLOT_CLOSED = 1;
inline constexpr u32 SLOT_COMPUTER = 2;
inline constexpr u32 SLOT_HUMAN = 3;

inline constexpr u32 kRoomSlotTotal = 8;

// player: the human's peer id for SLOT_HUMAN, the player-choice row for SLOT_COMPUTER, else
// 0 (1 from the host's closed choice, 0xFFFFFFFF when a departed player's slot opens).
struct CSlotSetMessage {
  u8 slot = 0;
  u8 race = 0;
  u32 state = SLOT_OPEN;
  u32 player = 0;
};

struct CReadyMessage {
  u32 playerId = 0;
  u32 ready = 0;  // nonzero: ready
};

void WriteSlotSet(const CSlotSetMessage& message, u8 (&out)[kSlotSetMessageSize]);
void WriteReady(const CReadyMessage& message, u8 (&out)[kReadyMessageSize]);

// kBadSize unless the size is exact and the header word is the message's own.
CNetResult ReadSlotSet(const u8* data, u32 size, CSlotSetMessage& out);
CNetResult ReadReady(const u8* data, u32 size, CReadyMessage& out);
