// Expected bytes of the miner's part of its stream form, after the unit's, laid out from its
// field table.
#pragma once

#include <array>
#include <vector>

#include "data_writers/le_bytes.h"

namespace testing_support {

struct MinerFields {
  u32 mineCount = 0;
  u32 minePattern = 0;
  u32 animTicks = 0;
  u32 animStep = 0;
  std::array<u16, 3> areaMin = {};
  std::array<u16, 3> areaMax = {};
  std::array<u16, 3> mineTarget = {};
  u8 scanCode = 0;
  u32 lineGrowBy = 0;
  std::vector<std::array<u16, 3>> line;
};

inline std::vector<u8> MinerTailBytes(const MinerFields& f) {
  std::vector<u8> out;
  for (u32 word : {f.mineCount, f.minePattern, f.animTicks, f.animStep}) PutU32(out, word);
  for (const std::array<u16, 3>* point : {&f.areaMin, &f.areaMax, &f.mineTarget})
    for (u16 word : *point) PutU16(out, word);
  out.push_back(f.scanCode);
  PutU32(out, u32(f.line.size()));
  PutU32(out, f.lineGrowBy);
  for (const std::array<u16, 3>& cell : f.line)
    for (u16 word : cell) PutU16(out, word);
  return out;
}

}  // namespace testing_support
