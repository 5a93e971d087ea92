// Little-endian fields of the sound files read from memory images.
#pragma once

#include "platform/types.h"

inline u32 FileU32At(const u8* p) {
  return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}
inline u16 FileU16At(const u8* p) { return u16(p[0] | p[1] << 8); }
