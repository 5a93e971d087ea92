// Orientations 0-3 turn the tile by quarter turns, 4-7 mirror those.
#include "terrain/tile_orientation.h"

namespace {
constexpr float L = kTileLow;
constexpr float H = kTileHigh;
}  // namespace

const float TileOrientationTable[kTileOrientations][8] = {
    {L, L, H, L, L, H, H, H}, {L, H, L, L, H, H, H, L}, {H, H, L, H, H, L, L, L}, {H, L, H, H, L, L, L, H},
    {L, H, H, H, L, L, H, L}, {H, H, H, L, L, H, L, L}, {H, L, L, L, H, H, L, H}, {L, L, L, H, H, L, H, H},
};

u32 ChunkWidth = 8;
u32 ChunkHeight = 8;
