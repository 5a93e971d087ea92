// Fuzz target for the DDS cube reader: the input is the file. A refused file must leave no
// faces behind; an accepted one must hold every level it claims.
#include <cstddef>
#include <cstdint>

#include "platform/gfx_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::gfx;
  DdsCube cube;
  const DdsResult result = ReadDdsCube(data, size, &cube);
  if (result != DdsResult::kOk) {
    if (cube.levels != 0 || !cube.faces[0].empty()) __builtin_trap();
    return 0;
  }
  for (const auto& face : cube.faces) {
    if (face.size() != cube.levels) __builtin_trap();
    for (u32 level = 0; level < cube.levels; ++level) {
      const size_t side = cube.edge >> level;
      if (face[level].size() != side * side) __builtin_trap();
    }
  }
  return 0;
}
