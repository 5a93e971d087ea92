// The expected bytes of a screenshot or captured frame, laid out from the bitmap file's field
// table: file header, info header, then the rows bottom-up as blue, green, red, padded to four.
#pragma once

#include <vector>

#include "platform/types.h"

namespace testing_support {

// pixels: width x height, rows from the top, red in the low byte.
std::vector<u8> BuildBitmapFile(i32 width, i32 height, const std::vector<u32>& pixels);

// A bitmap of any depth and row order, for the reader's tests: the same field table, with the
// palette (8 bits: 4-byte blue, green, red, 0 entries) after the info header.
struct BitmapLayout {
  i32 width = 0;
  i32 height = 0;       // negative: rows top-down
  u16 bits = 24;
  u32 compression = 0;
  std::vector<u32> palette;  // 0xRRGGBB
  std::vector<u8> indices;   // 8 bits: width x |height|, rows from the top
  std::vector<u32> pixels;   // 24 and 32 bits: 0xRRGGBB, rows from the top
};
std::vector<u8> BuildBitmapFile(const BitmapLayout& layout);

}  // namespace testing_support
