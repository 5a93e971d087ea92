// The terrain corner entries and their stream form.
#include "units/terrain_cells.h"

#include <algorithm>

#include "core/stream.h"

// Reads and writes one terrain corner entry, and derives its signed byte step from a total and a
// tick count. Load and Save must keep the same order, four bytes and then three 32-bit words,
// which makes 16 bytes.
bool CTerrainCell::Load(CStream& stream) {
  u8 bytes[4] = {};
  u32 words[3] = {};
  for (u8& b : bytes) stream.ReadU8(b);
  for (u32& w : words) stream.ReadU32(w);
  x = bytes[0], y = bytes[1], profile = bytes[2], step = i8(bytes[3]);
  total = i32(words[0]), done = i32(words[1]), target = i32(words[2]);
  return stream.IsGood();
}

bool CTerrainCell::Save(CStream& stream) const {
  stream.WriteU8(x);
  stream.WriteU8(y);
  stream.WriteU8(profile);
  stream.WriteU8(u8(step));
  stream.WriteU32(u32(total));
  stream.WriteU32(u32(done));
  stream.WriteU32(u32(target));
  return stream.IsGood();
}

i8 TerrainStepOf(i64 total, i64 ticks) {
  i64 step = ticks != 0 ? total / ticks : 0;
  step = std::clamp<i64>(step, -127, 127);
  // A total of 5 over 10 ticks divides to 0 and becomes 1, so a nonzero total still moves.
  if (step == 0 && total != 0) step = total > 0 ? 1 : -1;
  return i8(step);
}
