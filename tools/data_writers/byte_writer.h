// Little-endian fields appended to a byte vector, for the writers of file formats.
#pragma once

#include <cstring>
#include <vector>

#include "platform/types.h"

namespace data_writers {

inline void PutU16(std::vector<u8>& out, u16 value) {
  out.push_back(u8(value));
  out.push_back(u8(value >> 8));
}

inline void PutU32(std::vector<u8>& out, u32 value) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(value >> (8 * i)));
}

inline void PutFloat(std::vector<u8>& out, float value) {
  u32 bits = 0;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

}  // namespace data_writers
