// Game messages written from their field tables, independently of the session's own writers:
// the u32 header (kind in the low 16 bits, sub-kind or channel in the high ones), then the
// fields little-endian; a chat text as its UTF-16 units and a zero unit.
#pragma once

#include <string>
#include <vector>

#include "data_writers/le_bytes.h"

namespace testing_support {

inline std::vector<u8> ChatMessageBytes(const std::u16string& text) {
  std::vector<u8> out;
  PutU32(out, 0);
  for (char16_t c : text) PutU16(out, u16(c));
  PutU16(out, 0);
  return out;
}

// A header and a payload of filler bytes, to the given size in all.
inline std::vector<u8> GameMessageBytes(u32 header, u32 size, u8 filler = 0x41) {
  std::vector<u8> out;
  PutU32(out, header);
  out.resize(size, filler);
  return out;
}

}  // namespace testing_support
