// Field by field, so the layout never depends on the compiler's packing.
#include "net_setup/room_messages.h"

#include "net/net_game_messages.h"
#include "net_setup/room_bytes.h"

namespace {

bool HasHeader(const u8* data, u32 size, u32 wantedSize, u32 subKind) {
  // The order matters: the header word is read only once the pointer and the exact size are known
  // to be good.
  return data && size == wantedSize && RoomU32At(data) == RoomHeaderWord(subKind);
}

}  // namespace

void WriteSlotSet(const CSlotSetMessage& message, u8 (&out)[kSlotSetMessageSize]) {
  PutRoomU32(out, RoomHeaderWord(kRoomSlotSet));
  out[4] = message.slot;
  out[5] = message.race;
  // After two single bytes the words lie at offsets 6 and 10, not on multiples of four; the last
  // one ends at 14, the message's size.
  PutRoomU32(out + 6, message.state);
  PutRoomU32(out + 10, message.player);
}

void WriteReady(const CReadyMessage& message, u8 (&out)[kReadyMessageSize]) {
  PutRoomU32(out, RoomHeaderWord(kRoomReady));
  PutRoomU32(out + 4, message.playerId);
  PutRoomU32(out + 8, message.ready);
}

CNetResult ReadSlotSet(const u8* data, u32 size, CSlotSetMessage& out) {
  // Only the form is checked here and out is untouched on failure; HandleSlotSetMessage checks the
  // ranges of slot, state and race.
  if (!HasHeader(data, size, kSlotSetMessageSize, kRoomSlotSet)) return CNetResult::kBadSize;
  out.slot = data[4];
  out.race = data[5];
  out.state = RoomU32At(data + 6);
  out.player = RoomU32At(data + 10);
  return CNetResult::kOk;
}

CNetResult ReadReady(const u8* data, u32 size, CReadyMessage& out) {
  if (!HasHeader(data, size, kReadyMessageSize, kRoomReady)) return CNetResult::kBadSize;
  out.playerId = RoomU32At(data + 4);
  // Kept as sent; HandleReadyMessage takes any nonzero value as ready.
  out.ready = RoomU32At(data + 8);
  return CNetResult::kOk;
}
