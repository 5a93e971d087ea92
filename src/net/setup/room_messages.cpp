// Field by field, so the layout never depends on the compiler's packing.
#include "net/setup/room_messages.h"

#include "net/net_game_messages.h"

namespace {

// Turns the slot-set and ready messages into byte arrays of fixed size and back. Writer and reader
// share the same offsets and put the low byte of a 32-bit word first, so 0x01020304 travels as 04
// 03 02 01 on every machine. A reader checks pointer, exact size and header word before it touches
// its output.
void PutU32At(u8* out, u32 value) {
  for (u32 i = 0; i < 4; ++i) out[i] = u8(value >> (8 * i));
}

// Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would not
// fit after moving up 24 bits.
u32 U32At(const u8* in) { return u32(in[0]) | (u32(in[1]) << 8) | (u32(in[2]) << 16) | (u32(in[3]) << 24); }

bool HasHeader(const u8* data, u32 size, u32 wantedSize, u32 subKind) {
  return data && size == wantedSize && U32At(data) == RoomHeaderWord(subKind);
}

}  // namespace

void WriteSlotSet(const CSlotSetMessage& message, u8 (&out)[kSlotSetMessageSize]) {
  PutU32At(out, RoomHeaderWord(kRoomSlotSet));
  out[4] = message.slot;
  out[5] = message.race;
  // The two single bytes before it put this word at offset 6, off a four-byte boundary, which
  // byte-wise access allows.
  PutU32At(out + 6, message.state);
  PutU32At(out + 10, message.player);
}

void WriteReady(const CReadyMessage& message, u8 (&out)[kReadyMessageSize]) {
  PutU32At(out, RoomHeaderWord(kRoomReady));
  PutU32At(out + 4, message.playerId);
  PutU32At(out + 8, message.ready);
}

CNetResult ReadSlotSet(const u8* data, u32 size, CSlotSetMessage& out) {
  if (!HasHeader(data, size, kSlotSetMessageSize, kRoomSlotSet)) return CNetResult::kBadSize;
  out.slot = data[4];
  out.race = data[5];
  out.state = U32At(data + 6);
  out.player = U32At(data + 10);
  return CNetResult::kOk;
}

CNetResult ReadReady(const u8* data, u32 size, CReadyMessage& out) {
  if (!HasHeader(data, size, kReadyMessageSize, kRoomReady)) return CNetResult::kBadSize;
  out.playerId = U32At(data + 4);
  out.ready = U32At(data + 8);
  return CNetResult::kOk;
}
