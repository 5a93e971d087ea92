// Corner patterns of terrain tiles, their canonical form under rotation and mirror, and the
// tile-transition table from canonical pattern to the tile words that paint it.
#pragma once

#include "platform/types.h"

inline constexpr u32 kTileTransitionBuckets = 113;
inline constexpr u16 kCornerBits = 0xFFF;
inline constexpr u16 kPatternChoiceFlag = 0x1000;
inline constexpr i32 kMaxTerrainTiles = 512;

constexpr u16 MakeCornerPattern(u32 c0, u32 c1, u32 c2, u32 c3, bool flag) {
  return u16((c0 & 7) << 9 | (c1 & 7) << 6 | (c2 & 7) << 3 | (c3 & 7) | (flag ? kPatternChoiceFlag : 0));
}
constexpr u16 MirrorCornerPattern(u16 p) {
  return u16((p & 7) << 9 | ((p >> 3) & 7) << 6 | ((p >> 6) & 7) << 3 | ((p >> 9) & 7));
}
constexpr u16 RotateCornerPattern(u16 p, u32 r) {
  u32 q = p & kCornerBits;
  return u16(((q | q << 12) >> (3 * (r & 3))) & kCornerBits);
}

// Replaces the corner bits by the smallest rotation or mirrored rotation (bits 12-15 kept);
// answers the transform code (bits 0-1 rotation, bit 2 mirror) that leads there.
u32 CanonicalizeCornerPattern(u16& pattern);

void ResetTileTransitions();
// Files tile number n under its pattern's canonical entry, as t << 9 | n.
void AddTileTransition(u16 pattern, u32 tileNumber);
// The stored tile words of a canonical pattern; 0 when none.
i32 GetTileTransitionEntry(u16 canonicalPattern, const u16** words);

// Tile words (bits 0-8 tile, 9-10 rotation, 11 mirror) that paint a cell with these corner
// kinds; at most outCapacity are written, the answer is the number written.
i32 GetTerrainTileVariants(const u8 corners[4], i32 flag, u16* out, i32 outCapacity, u32 forced);
