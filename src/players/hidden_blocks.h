// The hidden-block map: per 4 x 4-cell block and height layer, bit p set hides the block
// from player p. Shared by all slots; each slot writes only bits of its own team.
#pragma once

#include "platform/types.h"

class CLevel;
class CStream;

inline constexpr i32 kHiddenBlockLayers = 2;
inline constexpr i32 kBlocksPerSide = 64;
inline constexpr i32 kHiddenBlockCount = kHiddenBlockLayers * kBlocksPerSide * kBlocksPerSide;

extern u16 hiddenBlockMap[kHiddenBlockLayers][kBlocksPerSide][kBlocksPerSide];

// Reveal: the world's inner blocks are revealed and a ring two blocks wide hidden; otherwise
// the whole rectangle is hidden. No world: the whole map. Only ownBit changes.
void MarkWorldBlocks(u16 ownBit, const CLevel* world, i32 reveal);
// Reveals the block to the team (friends and spies) when it is hidden from any of them; the
// mini-map is redrawn when the viewed player is concerned. 1 when something was hidden.
i32 RevealBlockFor(u16 friends, u16 spiedBy, i32 bx, i32 by, i32 layer);
void RevealWorldFor(u16 friends, u16 spiedBy, const CLevel* world, i32 layer);
void RedrawMapBlock(i32 bx, i32 by, i32 layer);
// 1024 bytes, one bit per block in index order: whether ownBit hides it.
void SaveHiddenBits(CStream& stream, u16 ownBit);
void LoadHiddenBits(CStream& stream, u16 ownBit);
