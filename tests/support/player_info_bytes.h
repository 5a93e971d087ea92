// The player info packet of a network game laid out from its field table: u8 kind 1, three
// reserved bytes, u32 total length (52 + 16n), u8 sender slot, three reserved bytes, u32 voice
// switch, the banner's and the statistics banner's GUIDs, u32 n, n unit-script GUIDs.
#pragma once

#include <array>
#include <vector>

#include "data_writers/le_bytes.h"

namespace testing_support {

using InfoGuid = std::array<u8, 16>;

inline std::vector<u8> PlayerInfoBytes(u8 slot, u32 voice, const InfoGuid& banner, const InfoGuid& statistics,
                                       const std::vector<InfoGuid>& scripts, u32 countField = 0xFFFFFFFF) {
  std::vector<u8> out = {1, 0, 0, 0};
  PutU32(out, u32(52 + 16 * scripts.size()));
  out.insert(out.end(), {slot, 0, 0, 0});
  PutU32(out, voice);
  out.insert(out.end(), banner.begin(), banner.end());
  out.insert(out.end(), statistics.begin(), statistics.end());
  PutU32(out, countField == 0xFFFFFFFF ? u32(scripts.size()) : countField);
  for (const InfoGuid& g : scripts) out.insert(out.end(), g.begin(), g.end());
  return out;
}

}  // namespace testing_support
