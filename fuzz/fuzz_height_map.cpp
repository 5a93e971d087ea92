// Fuzz target for the height-map import's bitmap: any bytes decode to an answer over a small
// level, a level of the whole map and one at the map's far corner, every pixel read inside
// the bytes and every height within the editing range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editor/height_brushes.h"
#include "editor/height_map_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  // A copy of exactly the input's size, so that a read past it is caught.
  const std::vector<u8> bytes(data, data + size);
  const CCellRect levels[] = {{10, 20, 14, 23}, {0, 0, kMapSize, kMapSize}, {250, 251, 256, 256}};
  for (const CCellRect& r : levels)
    for (i32 scale : {16, -3, 1000}) {
      std::vector<u16> out(size_t((r.x1 - r.x0) * (r.y1 - r.y0)), 1);
      if (DecodeHeightMap(bytes.data(), bytes.size(), r, scale, out.data()) != kHeightMapOk) {
        for (u16 v : out)
          if (v != 1) std::abort();
        continue;
      }
      for (u16 v : out)
        if (v < kLowestEditorAltitude || v > kHighestEditorAltitude) std::abort();
    }
  return 0;
}
