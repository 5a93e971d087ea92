// The hidden-block map's marking, revealing and stream form.
#include "players/hidden_blocks.h"

#include "core/stream.h"
#include "gamedata/level.h"
#include "players/player_interface.h"

// Holds one team mask per map block and changes it by rectangle, by single block or by whole bit
// plane. World rectangles are given in cells and become blocks by dropping two bits. Marking
// touches one player's bit, while revealing clears the bits of a whole team and asks the mini-map
// to redraw what its viewer gains. The map starts at zero, which hides nothing. Saving and loading
// walk the blocks in the same index order, which they must continue to share.
u16 hiddenBlockMap[kHiddenBlockLayers][kBlocksPerSide][kBlocksPerSide] = {};

namespace {

// The side length itself is allowed, because it serves as an exclusive end: 70 becomes 64, and the
// last block visited is 63.
i32 ClampBlock(i32 value) {
  return value < 0 ? 0 : (value > kBlocksPerSide ? kBlocksPerSide : value);
}

// Blocks [x0, x1) x [y0, y1) on both layers, clipped to the map.
void MarkRange(u16 ownBit, i32 x0, i32 y0, i32 x1, i32 y1, bool hide) {
  x0 = ClampBlock(x0), y0 = ClampBlock(y0), x1 = ClampBlock(x1), y1 = ClampBlock(y1);
  for (auto& layer : hiddenBlockMap)
    for (i32 by = y0; by < y1; ++by)
      for (i32 bx = x0; bx < x1; ++bx)
        layer[by][bx] = hide ? u16(layer[by][bx] | ownBit) : u16(layer[by][bx] & ~ownBit);
}

}  // namespace

void MarkWorldBlocks(u16 ownBit, const CLevel* world, i32 reveal) {
  if (!world) {
    MarkRange(ownBit, 0, 0, kBlocksPerSide, kBlocksPerSide, reveal == 0);
    return;
  }
  const i32 left = world->rect.x0 >> 2, top = world->rect.y0 >> 2;
  const i32 right = world->rect.x1 >> 2, bottom = world->rect.y1 >> 2;
  if (reveal == 0) {
    MarkRange(ownBit, left, top, right, bottom, true);
    return;
  }
  // For a world from cell 0 to 128 the blocks run from 0 to 31: 2 to 29 are revealed here, and the
  // four strips below hide the border. At four blocks wide or less this range is empty.
  MarkRange(ownBit, left + 2, top + 2, right - 2, bottom - 2, false);
  MarkRange(ownBit, left, top, right, top + 2, true);
  MarkRange(ownBit, left, bottom - 2, right, bottom, true);
  MarkRange(ownBit, left, top, left + 2, bottom, true);
  MarkRange(ownBit, right - 2, top, right, bottom, true);
}

i32 RevealBlockFor(u16 friends, u16 spiedBy, i32 bx, i32 by, i32 layer) {
  if (bx < 0 || by < 0 || bx >= kBlocksPerSide || by >= kBlocksPerSide || layer < 0 ||
      layer >= kHiddenBlockLayers)
    return 0;
  u16& mask = hiddenBlockMap[layer][by][bx];
  const u16 team = u16(friends | spiedBy);
  if ((mask & team) == 0) return 0;
  // The redraw test needs the bits as they were before clearing; afterwards no team bit is left to
  // compare with the viewer's mask.
  const u16 old = mask;
  mask = u16(mask & ~friends & ~spiedBy);
  if (team & playerInterfaces->MiniMapViewerMask() & old) RedrawMapBlock(bx, by, layer);
  return 1;
}

void RevealWorldFor(u16 friends, u16 spiedBy, const CLevel* world, i32 layer) {
  if (!world) return;
  // These ends are inclusive, hence the - 1: a world ending at cell 128 gives (127 >> 2) - 2 = 29,
  // the same inner area that MarkWorldBlocks reveals.
  const i32 firstY = (world->rect.y0 >> 2) + 2, lastY = ((world->rect.y1 - 1) >> 2) - 2;
  const i32 firstX = (world->rect.x0 >> 2) + 2, lastX = ((world->rect.x1 - 1) >> 2) - 2;
  for (i32 by = firstY; by <= lastY; ++by)
    for (i32 bx = firstX; bx <= lastX; ++bx) RevealBlockFor(friends, spiedBy, bx, by, layer);
}

void RedrawMapBlock(i32 bx, i32 by, i32 layer) {
  for (i32 x = 4 * bx; x < 4 * bx + 4; ++x)
    for (i32 y = 4 * by; y < 4 * by + 4; ++y)
      playerInterfaces->RedrawMapCell(layer == 0 ? 15 : 3, x, y, layer);
}

void SaveHiddenBits(CStream& stream, u16 ownBit) {
  const u16* blocks = &hiddenBlockMap[0][0][0];
  u8 bytes[kHiddenBlockCount / 8] = {};
  // Block i goes to bit i % 8 of byte i / 8, so block 10 is bit 2 of byte 1.
  for (i32 i = 0; i < kHiddenBlockCount; ++i)
    if (blocks[i] & ownBit) bytes[i / 8] = u8(bytes[i / 8] | (1u << (i % 8)));
  stream.Write(bytes, sizeof bytes);
}

void LoadHiddenBits(CStream& stream, u16 ownBit) {
  u8 bytes[kHiddenBlockCount / 8] = {};
  stream.Read(bytes, sizeof bytes);
  // After a failed read the map keeps its old bits instead of taking the zeroed buffer, which
  // would reveal everything to this player.
  if (!stream.IsGood()) return;
  u16* blocks = &hiddenBlockMap[0][0][0];
  for (i32 i = 0; i < kHiddenBlockCount; ++i)
    blocks[i] = (bytes[i / 8] >> (i % 8)) & 1 ? u16(blocks[i] | ownBit) : u16(blocks[i] & ~ownBit);
}
