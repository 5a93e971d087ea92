// Builders of hand-made little-endian stream contents for the data tools and the tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

inline void PutU16(std::vector<u8>& out, u16 value) {
  out.push_back(u8(value));
  out.push_back(u8(value >> 8));
}

inline void PutU32(std::vector<u8>& out, u32 value) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(value >> (8 * i)));
}

inline void PutU64(std::vector<u8>& out, u64 value) {
  PutU32(out, u32(value));
  PutU32(out, u32(value >> 32));
}

inline void PutBytes(std::vector<u8>& out, const std::vector<u8>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// A count of UTF-16 units, then the units.
inline void PutWideText(std::vector<u8>& out, const std::u16string& text) {
  PutU32(out, u32(text.size()));
  for (char16_t unit : text) PutU16(out, u16(unit));
}

inline std::vector<u8> U32Bytes(std::initializer_list<u32> values) {
  std::vector<u8> out;
  for (u32 v : values) PutU32(out, v);
  return out;
}

}  // namespace testing_support
