// Little-endian fields of the room messages, written and read byte by byte so the layout never
// depends on the compiler's packing or the host's byte order.
#pragma once

#include "platform/types.h"

inline void PutRoomU32(u8* out, u32 value) {
  for (u32 i = 0; i < 4; ++i) out[i] = u8(value >> (8 * i));
}

inline u32 RoomU32At(const u8* in) {
  return u32(in[0]) | (u32(in[1]) << 8) | (u32(in[2]) << 16) | (u32(in[3]) << 24);
}
