// The bytes of a font width cache file laid out from its field table: tag, height, weight,
// italic, character set, name length and name, then 65,536 widths.
#pragma once

#include <string>
#include <vector>

#include "data_writers/le_bytes.h"

namespace testing_support {

struct FontCacheFields {
  u32 tag = 0x01004346;
  i16 height = 13;
  i16 weight = 400;
  u32 italic = 0;
  u32 charSet = 0;
  std::string faceName = "Arial";
  // Width of character c; the last character's is 0.
  u32 (*width)(u32 c) = [](u32 c) { return c == 0xFFFF ? 0u : 7u; };
};

inline std::vector<u8> FontCacheBytes(const FontCacheFields& fields) {
  std::vector<u8> out;
  PutU32(out, fields.tag);
  PutU16(out, u16(fields.height));
  PutU16(out, u16(fields.weight));
  PutU32(out, fields.italic);
  PutU32(out, fields.charSet);
  PutU32(out, u32(fields.faceName.size()));
  out.insert(out.end(), fields.faceName.begin(), fields.faceName.end());
  for (u32 c = 0; c < 0x10000; ++c) PutU32(out, fields.width(c));
  return out;
}

}  // namespace testing_support
