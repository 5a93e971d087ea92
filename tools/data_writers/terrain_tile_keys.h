// The tile-transition table of a small terrain set made in code: which corner patterns have
// tiles and in what order, shared by the terrain tests and the demo's terrain set, whose file
// lists the same keys.
#pragma once

#include <vector>

#include "gamedata/tile_transitions.h"
#include "platform/types.h"

namespace testing_support {

// Every canonical pattern that mixes at most one kind besides baseKind has a tile; a uniform
// pattern has a second one, and when its kind's bit is set in trashKinds a trash variant (the
// pattern with kPatternChoiceFlag). Nothing mixes two kinds other than baseKind, so the
// retiling must put baseKind between them. Tile n paints keys[n].
inline std::vector<u16> TerrainTileKeys(u32 baseKind, u32 trashKinds) {
  std::vector<u16> keys;
  for (u32 p = 0; p < 4096; ++p) {
    u16 canonical = u16(p);
    CanonicalizeCornerPattern(canonical);
    if (canonical != p) continue;
    u32 other = 8;
    bool allowed = true;
    bool uniform = true;
    for (u32 i = 0; i < 4; ++i) {
      const u32 k = (p >> (3 * i)) & 7;
      if (k != (p & 7)) uniform = false;
      if (k == baseKind) continue;
      if (other == 8) other = k;
      if (k != other) allowed = false;
    }
    if (!allowed) continue;
    keys.push_back(u16(p));
    if (uniform) keys.push_back(u16(p));
    if (uniform && (trashKinds >> (p & 7) & 1) != 0) keys.push_back(u16(p | kPatternChoiceFlag));
  }
  return keys;
}

// The loaded set's transitions become keys, tile n for keys[n], as a terrain-set file's load
// files them.
inline void InstallTileTransitions(const std::vector<u16>& keys) {
  ResetTileTransitions();
  for (u32 n = 0; n < u32(keys.size()); ++n) AddTileTransition(keys[n], n);
}

}  // namespace testing_support
