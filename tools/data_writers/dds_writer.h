// DDS cube-map files for the demo data and the tests, laid out field by field: the magic, the
// 124-byte header with its pixel format, then each face's levels as stored.
#pragma once

#include <array>
#include <vector>

#include "platform/types.h"

namespace testing_support {

enum class DdsKind { kArgb, kXrgb, kDxt1, kDxt3, kDxt5, kUnknownFourCc };

struct DdsCubeLayout {
  u32 edge = 4;
  u32 height = 0;        // 0: the edge
  u32 levels = 1;        // written as the mip count when not 1
  DdsKind kind = DdsKind::kArgb;
  u32 faceBits = 0xFC00;  // the caps2 face bits
  bool cube = true;       // the caps2 cube bit
  // Each face's stored bytes, its levels one after another.
  std::array<std::vector<u8>, 6> faces;
};

std::vector<u8> WriteDdsCube(const DdsCubeLayout& layout);

// A face of 32-bit pixels, every level: pixel (x, y) of level l holds pixel(l, x, y).
template <class Pixel>
std::vector<u8> DdsFacePixels(u32 edge, u32 levels, Pixel pixel) {
  std::vector<u8> bytes;
  for (u32 level = 0; level < levels; ++level) {
    const u32 side = edge >> level;
    for (u32 y = 0; y < side; ++y) {
      for (u32 x = 0; x < side; ++x) {
        const u32 value = pixel(level, x, y);
        for (u32 i = 0; i < 4; ++i) bytes.push_back(u8(value >> (8 * i)));
      }
    }
  }
  return bytes;
}

}  // namespace testing_support
