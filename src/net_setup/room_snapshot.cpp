/*
 * Packs the host's room into one fixed-size message and unpacks it on the receiving peer. A human
 * travels as a session player id, because the slot table holds an index into the local player
 * table; the reader looks each id up in its own table. The reader checks size and header, then the
 * sender, then every slot, and writes to the table and choices only after that, so a refusal
 * leaves both as they were. Its raceRows must already be set, since races are checked against it.
 */
#include "net_setup/room_snapshot.h"

#include "net/net_game_messages.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net_setup/room_bytes.h"
#include "net_setup/room_slot_handlers.h"

namespace {

constexpr u32 kGameTypeAt = 4;
constexpr u32 kMapAt = 20;
constexpr u32 kOptionsAt = 36;
constexpr u32 kSnapshotStatesAt = 0x2A;
constexpr u32 kSnapshotPlayersAt = 0x39;
constexpr u32 kSnapshotRacesAt = 0x75;
constexpr u32 kRandomPositionsAt = 0x84;
constexpr u32 kReadyMaskAt = 0x85;
// The ready mask takes the last two bytes: 0x85 is 133, and 133 + 2 = 135.
static_assert(kReadyMaskAt + 2 == kRoomSnapshotSize);

}  // namespace

void WriteRoomSnapshot(const CRoomSlotTable& table, const CRoomChoices& choices, const CNetSession& net,
                       u8 (&out)[kRoomSnapshotSize]) {
  for (u8& b : out) b = 0;
  PutRoomU32(out, RoomHeaderWord(kRoomSnapshot));
  choices.selectedGameType.ToBytes(out + kGameTypeAt);
  choices.selectedMap.ToBytes(out + kMapAt);
  for (u32 k = 0; k < kRoomOptionCount; ++k) out[kOptionsAt + k] = choices.options[k];
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    const CRoomSlot& slot = table.roomSlots[i];
    out[kSnapshotStatesAt + i] = u8(slot.state);
    // A computer's choice row goes out unchanged, and an open slot's -1 goes out as 0xFFFFFFFF.
    // Only a human's value is swapped for a player id, or for 0 when its index lies outside the
    // player table.
    u32 player = u32(slot.player);
    if (slot.state == SLOT_HUMAN)
      player = slot.player >= 0 && u32(slot.player) < kNetMaxPlayers ? net.netPlayerTable[slot.player].id : 0;
    PutRoomU32(out + kSnapshotPlayersAt + 4 * i, player);
    out[kSnapshotRacesAt + i] = u8(slot.race);
  }
  out[kRandomPositionsAt] = u8(choices.randomPositions ? 1 : 0);
  out[kReadyMaskAt] = u8(table.readyMask);
  out[kReadyMaskAt + 1] = u8(table.readyMask >> 8);
}

CNetResult TakeRoomSnapshot(CRoomSlotTable& table, CRoomChoices& choices, CNetSession& net, u32 sender,
                            const u8* data, u32 size) {
  if (!data || size != kRoomSnapshotSize || RoomU32At(data) != RoomHeaderWord(kRoomSnapshot))
    return CNetResult::kBadSize;
  if (sender >= kNetMaxPlayers || !(net.netPlayerTable[sender].state & kNetPlayerPresent) ||
      net.netPlayerTable[sender].id != net.netHostPlayerId)
    return CNetResult::kNotFromHost;
  // Slots are built in a local array first, so a bad one late in the message cannot leave the
  // table half replaced.
  CRoomSlot slots[kRoomSlotTotal];
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    slots[i].state = data[kSnapshotStatesAt + i];
    slots[i].race = data[kSnapshotRacesAt + i];
    const u32 player = RoomU32At(data + kSnapshotPlayersAt + 4 * i);
    // SLOT_HUMAN is the highest state accepted, and a race must lie below this peer's own row
    // count.
    if (slots[i].state > SLOT_HUMAN || slots[i].race >= table.raceRows) return CNetResult::kBadRange;
    slots[i].player = i32(player);
    if (slots[i].state == SLOT_HUMAN) {
      slots[i].player = PresentSlotOfPlayer(net, player);
      if (slots[i].player < 0) return CNetResult::kUnknownPlayer;
    }
  }
  for (u32 i = 0; i < kRoomSlotTotal; ++i) table.roomSlots[i] = slots[i];
  // Ready bits only for the eight slots.
  table.readyMask = (u32(data[kReadyMaskAt]) | (u32(data[kReadyMaskAt + 1]) << 8)) & ((1u << kRoomSlotTotal) - 1);
  choices.selectedGameType = CInt4::FromBytes(data + kGameTypeAt);
  choices.selectedMap = CInt4::FromBytes(data + kMapAt);
  for (u32 k = 0; k < kRoomOptionCount; ++k) choices.options[k] = data[kOptionsAt + k];
  choices.randomPositions = data[kRandomPositionsAt];
  return CNetResult::kOk;
}
