/*
 * Carries the host's start seed and final slot table to the other peers as one block of fixed
 * size. GameStartFromTable swaps the host's player indexes for peer ids, since each peer numbers
 * players in its own table, and WriteGameStart lays the fields out. On the receiving side
 * TakeGameStart reads them back through ReadGameStart and turns the ids into that peer's own
 * indexes.
 */
#include "net_setup/game_start_message.h"

#include "net/net_game_messages.h"
#include "net_setup/room_bytes.h"
#include "net_setup/room_slot_handlers.h"
#include "net/net_receive.h"
#include "net/net_session.h"

namespace {

constexpr u32 kStateOffset = 8;
// Three arrays of 15 words follow the 8 bytes of header and seed: states at 8, players at 68,
// races at 128, ending at 188.
constexpr u32 kPlayerOffset = kStateOffset + 4 * kGameStartEntries;
constexpr u32 kRaceOffset = kPlayerOffset + 4 * kGameStartEntries;
static_assert(kRaceOffset + 4 * kGameStartEntries == kGameStartMessageSize);

}  // namespace

CGameStartMessage GameStartFromTable(const CRoomSlotTable& table, u32 seed, const CNetSession& net) {
  CGameStartMessage m;
  m.seed = seed;
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    const CRoomSlot& slot = table.roomSlots[i];
    m.state[i] = slot.state;
    m.race[i] = slot.race;
    // A human whose player index is out of range keeps id 0. Other slots send their player field
    // bit for bit, so a -1 arrives as -1.
    if (slot.state != SLOT_HUMAN) m.player[i] = u32(slot.player);
    else if (slot.player >= 0 && u32(slot.player) < kNetMaxPlayers) m.player[i] = net.netPlayerTable[slot.player].id;
  }
  return m;
}

void WriteGameStart(const CGameStartMessage& message, u8 (&out)[kGameStartMessageSize]) {
  // The loop below stops at kRoomSlotTotal, so the unused entries of each array get their zeros
  // here.
  for (u8& b : out) b = 0;
  PutRoomU32(out, RoomHeaderWord(kRoomGameStart));
  PutRoomU32(out + 4, message.seed);
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    PutRoomU32(out + kStateOffset + 4 * i, message.state[i]);
    PutRoomU32(out + kPlayerOffset + 4 * i, message.player[i]);
    PutRoomU32(out + kRaceOffset + 4 * i, message.race[i]);
  }
}

CNetResult ReadGameStart(const u8* data, u32 size, CGameStartMessage& out) {
  if (!data || size != kGameStartMessageSize || RoomU32At(data) != RoomHeaderWord(kRoomGameStart))
    return CNetResult::kBadSize;
  out.seed = RoomU32At(data + 4);
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    out.state[i] = RoomU32At(data + kStateOffset + 4 * i);
    out.player[i] = RoomU32At(data + kPlayerOffset + 4 * i);
    out.race[i] = RoomU32At(data + kRaceOffset + 4 * i);
  }
  return CNetResult::kOk;
}

CNetResult TakeGameStart(CRoomSlotTable& table, CNetSession& net, u32 sender, const u8* data, u32 size,
                         u32& seed) {
  CGameStartMessage m;
  if (const CNetResult r = ReadGameStart(data, size, m); r != CNetResult::kOk) return r;
  // The range test comes first because sender indexes the player table.
  if (sender >= kNetMaxPlayers || !(net.netPlayerTable[sender].state & kNetPlayerPresent) ||
      net.netPlayerTable[sender].id != net.netHostPlayerId)
    return CNetResult::kNotFromHost;
  // Resolved indexes wait here until every slot has passed, so a refused message leaves the table
  // and the seed unchanged.
  i32 humans[kRoomSlotTotal] = {};
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    if (m.state[i] > SLOT_HUMAN || m.race[i] >= table.raceRows) return CNetResult::kBadRange;
    humans[i] = -1;
    if (m.state[i] == SLOT_HUMAN) {
      humans[i] = PresentSlotOfPlayer(net, m.player[i]);
      if (humans[i] < 0) return CNetResult::kUnknownPlayer;
    }
  }
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    CRoomSlot& slot = table.roomSlots[i];
    slot.state = m.state[i];
    slot.player = m.state[i] == SLOT_HUMAN ? humans[i] : i32(m.player[i]);
    slot.race = m.race[i];
  }
  seed = m.seed;
  return CNetResult::kOk;
}
